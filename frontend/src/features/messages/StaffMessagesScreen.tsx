import { Plus, RefreshCw, X } from "lucide-react";
import { Button } from "../../components/ui/Button";
import type { DesktopSession } from "../../lib/session-commands";
import { hasPermission } from "../../lib/workspace-access";
import { ComposeDialog } from "./ComposeDialog";
import { ConversationList } from "./ConversationList";
import { ConversationPane } from "./ConversationPane";
import { useStaffMessages } from "./staff-messages-state";

export interface StaffMessagesScreenProps {
  session: DesktopSession;
}

export function StaffMessagesScreen({ session }: StaffMessagesScreenProps) {
  const canSend = hasPermission(session, "communications.send");
  const state = useStaffMessages();
  const { compose, listLoaded, totalUnread } = state;
  const current = state.conversations.find((conversation) => conversation.id === state.selectedId);

  return (
    <section aria-labelledby="messages-title" className="grid grid-cols-1 gap-4">
      <header className="flex flex-wrap items-start justify-between gap-4 rounded-lg border bg-card p-5 text-card-foreground">
        <div>
          <p className="text-xs font-medium tracking-wide text-muted-foreground uppercase">Team · Internal communication</p>
          <h1 id="messages-title" className="text-2xl font-semibold">
            Staff messages
          </h1>
          <p className="mt-1 text-sm text-muted-foreground">
            Private conversations for the property team.
            {listLoaded && (totalUnread === 0 ? " All caught up." : ` ${totalUnread} unread.`)}
          </p>
        </div>
        <div className="flex items-center gap-2">
          <Button variant="outline" size="icon" aria-label="Refresh conversations" onClick={state.reloadList}>
            <RefreshCw className={state.listLoading ? "animate-spin motion-reduce:animate-none" : undefined} aria-hidden="true" />
          </Button>
          {canSend && (
            <Button onClick={compose.openDialog}>
              <Plus aria-hidden="true" />
              New conversation
            </Button>
          )}
        </div>
      </header>

      {state.error !== null && (
        <div
          role="alert"
          className="flex items-center justify-between gap-3 rounded-md border border-destructive/30 bg-destructive/10 p-3 text-sm text-destructive"
        >
          <span>{state.error}</span>
          <Button variant="ghost" size="icon" aria-label="Dismiss error" onClick={state.dismissError}>
            <X aria-hidden="true" />
          </Button>
        </div>
      )}

      <div className="flex min-h-[28rem] gap-4">
        <ConversationList
          shown={state.shown}
          listLoading={state.listLoading}
          listLoaded={listLoaded}
          totalUnread={totalUnread}
          search={state.search}
          selectedId={state.selectedId}
          onSearch={state.setSearch}
          onSelect={state.select}
        />
        <ConversationPane
          current={current}
          selectedId={state.selectedId}
          messages={state.messages}
          messagesOf={state.messagesOf}
          ownUserId={session.user.id}
          canSend={canSend}
          draft={state.draft}
          sending={state.sending}
          onDraft={state.changeDraft}
          onSend={state.send}
          onBack={() => state.select("")}
        />
      </div>

      {compose.isOpen && (
        <ComposeDialog
          staff={compose.staff}
          staffLoaded={compose.staffLoaded}
          chosen={compose.chosen}
          groupName={compose.groupName}
          sending={state.sending}
          onToggle={compose.toggle}
          onGroupNameChange={compose.changeGroupName}
          onStart={compose.start}
          onClose={compose.closeDialog}
        />
      )}
    </section>
  );
}
