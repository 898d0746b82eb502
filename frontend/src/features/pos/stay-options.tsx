import { memo, type ReactNode } from "react";
import { isolated } from "../../components/ui/isolated";
import { isolateText } from "../../lib/bidi-text";
import type { PosBootstrap } from "./pos-commands";

type PosStays = PosBootstrap["stays"];

/** "Room <number> · <guest>" in a line of the page, the room and the guest set apart. */
export function stayLabel(stay: PosStays[number]): ReactNode {
  return isolated`Room ${stay.room.number} · ${`${stay.primaryGuest.firstName} ${stay.primaryGuest.lastName}`}`;
}

/** The same as an option's text, which takes no markup. */
export function stayOptionText(stay: PosStays[number]): string {
  return `Room ${isolateText(stay.room.number)} · ${isolateText(`${stay.primaryGuest.firstName} ${stay.primaryGuest.lastName}`)}`;
}

export const NO_STAYS: PosStays = [];

/**
 * One option per in-house stay, labelled "Room <number> · <guest>". A large
 * hotel has thousands: they are built again only when the bootstrap changes,
 * not on every change to the order around them.
 */
export const StayOptions = memo(function StayOptions({ stays }: { stays: PosStays }) {
  return stays.map((entry) => (
    <option key={entry.id} value={entry.id}>
      {stayOptionText(entry)}
    </option>
  ));
});
