import { LoaderCircle } from "lucide-react";
import { Badge } from "../../components/ui/Badge";
import { Input } from "../../components/ui/Input";
import { mergeClassNames } from "../../lib/merge-class-names";
import type { Conversation } from "./communication-commands";

export interface ConversationListProps {
  shown: Conversation[];
  listLoading: boolean;
  listLoaded: boolean;
  totalUnread: number;
  search: string;
  selectedId: string;
  onSearch: (text: string) => void;
  onSelect: (conversationId: string) => void;
}

/** The list pane: the unread count, the search, and one button per conversation. */
export function ConversationList({ shown, listLoading, listLoaded, totalUnread, search, selectedId, onSearch, onSelect }: ConversationListProps) {
  return (
    <div
      data-pane="list"
      className={mergeClassNames(
        "w-full flex-col rounded-lg border bg-card text-card-foreground lg:flex lg:w-80 lg:shrink-0",
        selectedId !== "" ? "hidden" : "flex",
      )}
    >
      <div className="grid gap-3 border-b p-4">
        <div className="flex items-center justify-between gap-2">
          <h2 className="text-sm font-semibold">Conversations</h2>
          {listLoaded && (
            <Badge variant={totalUnread === 0 ? "outline" : "default"}>
              {totalUnread === 0 ? "All read" : `${totalUnread} unread`}
            </Badge>
          )}
        </div>
        <Input
          aria-label="Search conversations"
          placeholder="Search conversations"
          value={search}
          onChange={(event) => onSearch(event.target.value)}
        />
      </div>
      <div className="grid grid-cols-1 content-start gap-1 overflow-y-auto p-2">
        {listLoading ? (
          <p className="flex items-center gap-2 p-3 text-sm text-muted-foreground">
            <LoaderCircle className="size-4 animate-spin motion-reduce:animate-none" aria-hidden="true" />
            Loading…
          </p>
        ) : !listLoaded ? null : shown.length === 0 ? (
          <p className="p-3 text-sm text-muted-foreground">No conversations yet.</p>
        ) : (
          shown.map((conversation) => (
            <button
              key={conversation.id}
              type="button"
              aria-current={conversation.id === selectedId ? "true" : undefined}
              className={mergeClassNames(
                "grid min-w-0 grid-cols-1 gap-0.5 rounded-md p-3 text-left hover:bg-muted",
                conversation.id === selectedId && "bg-muted",
              )}
              onClick={() => onSelect(conversation.id)}
            >
              <span className="flex items-center justify-between gap-2">
                <span className="min-w-0 truncate text-sm font-medium">
                  <bdi>{conversation.title}</bdi>
                </span>
                {conversation.unreadCount !== 0 && <Badge>{conversation.unreadCount}</Badge>}
              </span>
              <span className="truncate text-xs text-muted-foreground">
                {conversation.lastMessage ? <bdi>{conversation.lastMessage.body}</bdi> : "No messages yet"}
              </span>
            </button>
          ))
        )}
      </div>
    </div>
  );
}
