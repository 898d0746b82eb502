import { DoorOpen, ListChecks, LogIn, UserCheck, type LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import type { FrontDeskData } from "../operations/operations-schemas";
import { QueueList, type QueueRowPlacement } from "./front-desk-parts";
import { entryKey, type QueueEntry } from "./front-desk-snapshot";
import { PendingQueueRow, ReservationQueueRow, StayQueueRow, type QueueRowActions } from "./queue-rows";

/**
 * The rows of one queue tab and what their rows may do. The lists hold no
 * state of their own: each answers the one shared list, set for its tab.
 */
export interface QueueTabProps {
  entries: readonly QueueEntry[];
  data: FrontDeskData;
  actions: QueueRowActions;
}

interface EntryListProps {
  label: string;
  emptyTitle: string;
  icon: LucideIcon;
  entries: readonly QueueEntry[];
  renderEntry: (entry: QueueEntry, placement: QueueRowPlacement) => ReactNode;
}

/** A queue's rows, drawn as the list scrolls to them. */
function EntryList({ label, emptyTitle, icon, entries, renderEntry }: EntryListProps) {
  return (
    <QueueList
      label={label}
      emptyTitle={emptyTitle}
      icon={icon}
      count={entries.length}
      rowKey={(index) => entryKey(entries[index]!)}
      renderRow={(index, placement) => renderEntry(entries[index]!, placement)}
    />
  );
}

/** Local requests first, then every reservation of the snapshot with its amount. */
export function ReservationsList({ entries, data, actions }: QueueTabProps) {
  return (
    <EntryList
      label="Reservations"
      emptyTitle="No reservations found."
      icon={ListChecks}
      entries={entries}
      renderEntry={(entry, placement) =>
        entry.kind === "PENDING" ? (
          <PendingQueueRow request={entry.request} data={data} prefix="Room " conflictText="Needs review" placement={placement} />
        ) : entry.kind === "RESERVATION" ? (
          <ReservationQueueRow reservation={entry.reservation} withAmount actions={actions} placement={placement} />
        ) : null
      }
    />
  );
}

/** Local requests first, then the confirmed and pending reservations, whatever their dates. */
export function ArrivalsList({ entries, data, actions }: QueueTabProps) {
  return (
    <EntryList
      label="Arrivals"
      emptyTitle="No confirmed arrivals found."
      icon={LogIn}
      entries={entries}
      renderEntry={(entry, placement) =>
        entry.kind === "PENDING" ? (
          <PendingQueueRow request={entry.request} data={data} prefix="Rooms " conflictText="Review in Overview" placement={placement} />
        ) : entry.kind === "RESERVATION" ? (
          <ReservationQueueRow reservation={entry.reservation} withAmount={false} actions={actions} placement={placement} />
        ) : null
      }
    />
  );
}

/** The guests in house, or those due out today. */
export function StaysList({ entries, actions, dueOut }: Omit<QueueTabProps, "data"> & { dueOut: boolean }) {
  return (
    <EntryList
      label={dueOut ? "Departures" : "In-house guests"}
      emptyTitle={dueOut ? "No departures are due today." : "No guests are currently in house."}
      icon={dueOut ? DoorOpen : UserCheck}
      entries={entries}
      renderEntry={(entry, placement) =>
        entry.kind === "STAY" ? <StayQueueRow stay={entry.stay} dueOut={dueOut} actions={actions} placement={placement} /> : null
      }
    />
  );
}
