import { BedDouble } from "lucide-react";
import { Button } from "../../components/ui/Button";
import { FIELD_CLASS } from "../../components/ui/field";
import { isolate } from "../../lib/bidi";
import type { FrontDeskData } from "../operations/operations-schemas";
import { QueueList, StatusBadge } from "./front-desk-parts";

export const ROOM_STATUSES = [
  "AVAILABLE",
  "RESERVED",
  "OCCUPIED",
  "DIRTY",
  "CLEANING",
  "INSPECTION",
  "MAINTENANCE",
  "OUT_OF_ORDER",
] as const;

const matches = (text: string, search: string) => search === "" || text.toLowerCase().includes(search.toLowerCase());

export interface RoomBoardProps {
  data: FrontDeskData;
  search: string;
  live: boolean;
  saving: boolean;
  canChange: boolean;
  chosen: Record<string, string>;
  onChoose: (roomId: string, status: string) => void;
  onSave: (roomId: string, number: string, status: string) => void;
}

export function RoomBoard({ data, search, live, saving, canChange, chosen, onChoose, onSave }: RoomBoardProps) {
  const rooms = data.rooms.filter((room) =>
    matches([room.number, room.name ?? "", room.floor ?? "", room.roomType.name, room.currentStatus].join(" "), search),
  );
  if (rooms.length === 0)
    return <QueueList label="Rooms" emptyTitle="No rooms match." icon={BedDouble} count={0} rowKey={String} renderRow={() => null} />;
  return (
    <div role="list" aria-label="Rooms" className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-3 xl:grid-cols-4">
      {rooms.map((room) => {
        const shown = chosen[room.id] ?? room.currentStatus;
        return (
          <article role="listitem" aria-label={`Room ${room.number}`} key={room.id} className="flex min-w-0 flex-col gap-2 rounded-lg border bg-card p-4 text-card-foreground wrap-anywhere">
            <div className="flex items-start justify-between gap-2">
              <div className="min-w-0">
                <p className="text-lg font-semibold">
                  Room <bdi>{room.number}</bdi>
                </p>
                <p className="text-xs text-muted-foreground">
                  <bdi>{room.roomType.name}</bdi>
                  {room.floor !== undefined && room.floor !== null && room.floor !== "" && (
                    <>
                      {" · Floor "}
                      <bdi>{room.floor}</bdi>
                    </>
                  )}
                </p>
              </div>
              <StatusBadge status={room.currentStatus} />
            </div>
            <p className="flex items-center gap-1 text-xs text-muted-foreground">
              <BedDouble className="size-3.5" aria-hidden="true" /> Capacity {room.capacity ?? "—"}
            </p>
            {canChange && (
              <div className="flex gap-2">
                <select
                  aria-label={`Status of room ${room.number}`}
                  className={FIELD_CLASS + " h-8"}
                  value={shown}
                  disabled={!live || saving}
                  onChange={(event) => onChoose(room.id, event.target.value)}
                >
                  {!(ROOM_STATUSES as readonly string[]).includes(shown) && <option value={shown}>{isolate(shown.replaceAll("_", " "))}</option>}
                  {ROOM_STATUSES.map((status) => (
                    <option key={status} value={status}>
                      {status.replaceAll("_", " ")}
                    </option>
                  ))}
                </select>
                <Button size="sm" disabled={!live || saving || shown === room.currentStatus} onClick={() => onSave(room.id, room.number, shown)}>
                  Save
                </Button>
              </div>
            )}
          </article>
        );
      })}
    </div>
  );
}
