import { memo } from "react";
import type { PosBootstrap } from "./pos-commands";

type PosStays = PosBootstrap["stays"];

export function stayLabel(stay: PosStays[number]): string {
  return `Room ${stay.room.number} · ${stay.primaryGuest.firstName} ${stay.primaryGuest.lastName}`;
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
      {stayLabel(entry)}
    </option>
  ));
});
