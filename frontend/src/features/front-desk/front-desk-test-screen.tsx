import { render, screen } from "@testing-library/react";
import { vi } from "vitest";
import type { SnapshotSource, Stay } from "../operations/operations-schemas";
import { frontDeskData, reservation, stay } from "../operations/test-fixtures";
import { FrontDeskScreen } from "./FrontDeskScreen";

/** The front desk as the tests draw it: one reservation, one guest in house due out today, every right. */
// The section printReceiptSection would print: the first in the page with the id.
export function sectionPrinted(): HTMLElement | null {
  return document.getElementById("front-desk-print-document");
}

export const ALL_PERMISSIONS = [
  "rooms.view",
  "reservations.view",
  "stays.view",
  "reservations.create",
  "stays.check_in",
  "stays.check_out",
  "rooms.change_status",
  "payments.receive",
  "reservations.update",
  "guests.update",
  "finance.owner_house.manage",
];

export function data() {
  return frontDeskData({
    reservations: [reservation("res-1", [["r101", "101"]])],
    stays: [stay("s1", "r102", "102", { scheduledDeparture: new Date().toISOString() })],
  });
}

export function renderScreen(source: SnapshotSource = "CLOUD", onReload = vi.fn(async () => undefined), stays?: Stay[]) {
  const onNotice = vi.fn();
  render(
    <FrontDeskScreen
      data={stays === undefined ? data() : { ...data(), stays }}
      source={source}
      search=""
      permissions={ALL_PERMISSIONS}
      currency="GHS"
      currentUserId="user-1"
      propertyName="Harbour View"
      onNotice={onNotice}
      onReload={onReload}
    />,
  );
  return { onNotice, onReload };
}

export const tab = (name: RegExp) => screen.getByRole("button", { name });
