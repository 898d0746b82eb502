import { LoaderCircle, X } from "lucide-react";
import { Button } from "../../components/ui/Button";
import { Input } from "../../components/ui/Input";
import type { StaffMember } from "./communication-commands";
import { staffName } from "./message-format";

export interface ComposeDialogProps {
  staff: StaffMember[];
  staffLoaded: boolean;
  chosen: string[];
  groupName: string;
  sending: boolean;
  onToggle: (id: string, ticked: boolean) => void;
  onGroupNameChange: (name: string) => void;
  onStart: () => void;
  onClose: () => void;
}

const MINIMUM_GROUP_NAME = 2;

export function ComposeDialog({
  staff,
  staffLoaded,
  chosen,
  groupName,
  sending,
  onToggle,
  onGroupNameChange,
  onStart,
  onClose,
}: ComposeDialogProps) {
  const group = chosen.length > 1;
  const blocked = chosen.length === 0 || (group && groupName.trim().length < MINIMUM_GROUP_NAME) || sending;

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="compose-title"
        className="grid max-h-[90vh] w-full max-w-lg gap-4 overflow-y-auto rounded-lg border bg-background p-5 shadow-lg"
      >
        <div className="flex items-start justify-between gap-3">
          <div>
            <h2 id="compose-title" className="text-base font-semibold">
              New conversation
            </h2>
            <p className="text-sm text-muted-foreground">Choose one person for a direct message or several for a group.</p>
          </div>
          <Button variant="ghost" size="icon" aria-label="Close" onClick={onClose}>
            <X aria-hidden="true" />
          </Button>
        </div>
        {group && (
          <div className="grid gap-1.5">
            <label htmlFor="compose-group-name" className="text-xs font-medium text-muted-foreground">
              Group name
            </label>
            <Input
              id="compose-group-name"
              maxLength={120}
              value={groupName}
              onChange={(event) => onGroupNameChange(event.target.value)}
            />
          </div>
        )}
        <fieldset className="grid gap-1">
          <legend className="mb-1 text-xs font-medium text-muted-foreground">Staff members</legend>
          {staff.length === 0 ? (
            <p className="text-sm text-muted-foreground">
              {staffLoaded ? "No other active staff accounts are available." : "Loading staff directory…"}
            </p>
          ) : (
            staff.map((member) => (
              <label key={member.id} className="flex cursor-pointer items-start gap-3 rounded-md p-2 hover:bg-muted">
                <input
                  type="checkbox"
                  className="mt-1"
                  checked={chosen.includes(member.id)}
                  onChange={(event) => onToggle(member.id, event.target.checked)}
                />
                <span>
                  <span className="block text-sm font-medium">
                    <bdi>{staffName(member)}</bdi>
                  </span>
                  <span className="block text-xs text-muted-foreground">
                    <bdi>{member.email}</bdi> · {member.roles?.[0] ? <bdi>{member.roles[0].name}</bdi> : "Staff"}
                  </span>
                </span>
              </label>
            ))
          )}
        </fieldset>
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={blocked} onClick={onStart}>
            {sending && <LoaderCircle className="animate-spin motion-reduce:animate-none" aria-hidden="true" />}
            Start conversation
          </Button>
        </div>
      </div>
    </div>
  );
}
