import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { GuestBillDocument, type GuestBillDetail } from "./GuestBillDocument";
import { PosReceiptDocument, type PosPrintableDocument } from "./PosReceiptDocument";
import { HOTEL_WEB_ADDRESS, MAKER_HUB_ADDRESS } from "./print-settings";
import { centreReceiptText, receiptPairLines, receiptRowLines, receiptSectionToLines } from "./receipt-layout";
import { ReservationAcknowledgementDocument, type AcknowledgedBooking } from "./ReservationAcknowledgementDocument";

const RULE = "-".repeat(48);

const ORDER: PosPrintableDocument = {
  kind: "PAYMENT",
  reference: "POS-2026-0001",
  state: "SYNCED",
  createdAt: "2026-01-05T10:00:00.000Z",
  outlet: "BAR",
  orderType: "DINE_IN",
  tableName: "T4",
  currency: "NGN",
  total: 7500,
  settlement: "Cash",
  lines: [
    { name: "Chapman", quantity: 2, unitPrice: 2500 },
    { name: "Suya platter", quantity: 1, unitPrice: 2500 },
  ],
};

const DETAIL: GuestBillDetail = {
  summary: {
    charges: "30000",
    payments: 10000,
    balance: 20000,
    stay: {
      stayNumber: "ST-77",
      primaryGuest: { firstName: "Ama", lastName: "Mensah" },
      room: { number: "204" },
      folios: [
        {
          charges: [
            { id: "c1", description: "Room night", totalAmount: "25000" },
            { id: "c2", description: "Minibar", totalAmount: 4000 },
            { id: "c3", description: "Minibar reversal", totalAmount: -4000, reversalOfId: "c2" },
          ],
        },
        { charges: [{ id: "c4", description: "Laundry", totalAmount: 5000, reversalOfId: null }] },
        {},
      ],
    },
  },
};

const BOOKING: AcknowledgedBooking = {
  state: "QUEUED",
  reference: "LOCAL-0D5C2F3E",
  guest: { firstName: "Kofi", lastName: "Boateng" },
  roomNumbers: ["101", "102"],
  arrivalDate: "2026-02-10",
  departureDate: "not a date",
  adults: 1,
  children: 1,
  createdAt: "2026-01-05T10:00:00.000Z",
  total: 90000,
};

function linesOf(container: HTMLElement, id: string): string[] {
  const section = container.querySelector(`[id="${id}"]`);
  expect(section).not.toBeNull();
  return receiptSectionToLines(section!);
}

describe("POS order receipt", () => {
  it("prints heading, meta, items, total and footer in 48 columns", () => {
    const { container } = render(<PosReceiptDocument document={ORDER} hotelName="Harbourview" />);
    expect(container.querySelector("section")).toHaveAttribute("aria-label", "Printable order receipt");
    expect(linesOf(container, "pos-print-receipt")).toEqual([
      ...centreReceiptText("Harbourview"),
      ...centreReceiptText(HOTEL_WEB_ADDRESS),
      ...centreReceiptText("Bar order payment receipt"),
      RULE,
      ...receiptPairLines("Reference", "POS-2026-0001"),
      ...receiptPairLines("Time", new Date(ORDER.createdAt).toLocaleString()),
      ...receiptPairLines("Service", "T4"),
      ...receiptPairLines("Settlement", "Cash"),
      RULE,
      ...receiptRowLines(["Item", "Qty", "Amount"], true),
      RULE,
      ...receiptRowLines(["Chapman", "2", (5000).toLocaleString()]),
      ...receiptRowLines(["Suya platter", "1", (2500).toLocaleString()]),
      RULE,
      ...receiptPairLines("Total", `NGN ${(7500).toLocaleString()}`),
      "",
      ...centreReceiptText("Thank you."),
      ...centreReceiptText("Powered by Tavorendiquist"),
      ...centreReceiptText(MAKER_HUB_ADDRESS),
    ]);
  });

  it.each([
    [{ orderType: "DINE_IN", tableName: null }, "Dine in"],
    [{ orderType: "ROOM_SERVICE", tableName: "T1" }, "Room service"],
    [{ orderType: "TAKEAWAY" }, "Takeaway"],
  ] as const)("names the service of %o %s", (change, service) => {
    const { container } = render(<PosReceiptDocument document={{ ...ORDER, ...change }} />);
    expect(linesOf(container, "pos-print-receipt")).toContain(receiptPairLines("Service", service)[0]);
    expect(container.textContent).toContain("Korvane Hotel");
  });

  it("prints only the first warning of a queued voided reprint, with the status spelt out", () => {
    const { container } = render(
      <PosReceiptDocument
        document={{ ...ORDER, kind: "INVOICE", state: "QUEUED", documentStatus: "VOIDED", outlet: "RESTAURANT" }}
      />,
    );
    const lines = linesOf(container, "pos-print-receipt");
    expect(lines).toContain(centreReceiptText("Restaurant order invoice")[0]);
    expect(lines).toContain(centreReceiptText("PENDING CLOUD SYNC — NOT A PAYMENT RECEIPT")[0]);
    expect(lines.join("\n")).not.toContain("VOIDED ORDER");
    expect(lines).toContain(receiptPairLines("Status", "VOIDED")[0]);

    const { container: voided } = render(<PosReceiptDocument document={{ ...ORDER, documentStatus: "VOIDED" }} />);
    const voidedLines = linesOf(voided, "pos-print-receipt");
    const at = voidedLines.indexOf(centreReceiptText("VOIDED ORDER — NOT VALID FOR PAYMENT")[0]!);
    expect(voidedLines[at - 1]).toBe(RULE);
    expect(voidedLines[at + 1]).toBe(RULE);

    const { container: partly } = render(
      <PosReceiptDocument document={{ ...ORDER, documentStatus: "PARTLY_PAID", settlement: null }} />,
    );
    expect(linesOf(partly, "pos-print-receipt")).toContain(receiptPairLines("Status", "PARTLY PAID")[0]);
    expect(partly.textContent).not.toContain("Settlement");
  });
});

describe("guest bill", () => {
  const printedAt = new Date("2026-01-06T08:30:00.000Z");

  it("leaves a reversed charge off together with its reversal so the rows add up to the charges total", () => {
    const { container } = render(
      <GuestBillDocument hotelName="Harbourview" currency="NGN" detail={DETAIL} printedAt={printedAt} />,
    );
    expect(container.querySelector("section")).toHaveAttribute("aria-label", "Printable guest bill");
    expect(linesOf(container, "front-desk-print-document")).toEqual([
      ...centreReceiptText("Harbourview"),
      ...centreReceiptText(HOTEL_WEB_ADDRESS),
      ...centreReceiptText("Guest bill"),
      RULE,
      ...receiptPairLines("Stay", "ST-77"),
      ...receiptPairLines("Guest", "Ama Mensah"),
      ...receiptPairLines("Room", "204"),
      ...receiptPairLines("Printed", printedAt.toLocaleString()),
      RULE,
      ...receiptPairLines("Description", "Amount"),
      RULE,
      ...receiptPairLines("Room night", (25000).toLocaleString()),
      ...receiptPairLines("Laundry", (5000).toLocaleString()),
      RULE,
      ...receiptPairLines("Charges", `NGN ${(30000).toLocaleString()}`),
      RULE,
      ...receiptPairLines("Payments", `\u2212NGN ${(10000).toLocaleString()}`),
      RULE,
      ...receiptPairLines("Balance due", `NGN ${(20000).toLocaleString()}`),
      "",
      ...centreReceiptText("Please present this bill at the cashier for settlement."),
      ...centreReceiptText("Powered by Tavorendiquist"),
      ...centreReceiptText(MAKER_HUB_ADDRESS),
    ]);
  });

  it.each([
    [-0.005, "Balance due", (0.005).toLocaleString(), "Account settled. Thank you for staying with us."],
    [0.009, "Balance due", (0.009).toLocaleString(), "Account settled. Thank you for staying with us."],
    [0.01, "Balance due", (0.01).toLocaleString(), "Please present this bill at the cashier for settlement."],
    [-0.01, "Credit balance", (0.01).toLocaleString(), "Account settled. Thank you for staying with us."],
    ["-1500", "Credit balance", (1500).toLocaleString(), "Account settled. Thank you for staying with us."],
  ])("a balance of %s prints %s %s", (balance, label, amount, footer) => {
    const detail = { summary: { ...DETAIL.summary, balance } };
    const { container } = render(<GuestBillDocument hotelName="H" currency="GHS" detail={detail} />);
    const lines = linesOf(container, "front-desk-print-document");
    expect(lines).toContain(receiptPairLines(label, `GHS ${amount}`)[0]);
    expect(lines).toContain(centreReceiptText(footer)[0]);
  });
});

describe("reservation acknowledgement", () => {
  it("prints a queued reservation with its warning between rules and no table", () => {
    const { container } = render(
      <ReservationAcknowledgementDocument booking={BOOKING} currency="NGN" hotelName="Harbourview" />,
    );
    expect(container.querySelector("section")).toHaveAttribute("aria-label", "Printable reservation acknowledgement");
    expect(linesOf(container, "front-desk-print-document")).toEqual([
      ...centreReceiptText("Harbourview"),
      ...centreReceiptText(HOTEL_WEB_ADDRESS),
      ...centreReceiptText("Reservation request acknowledgement"),
      RULE,
      ...centreReceiptText("PENDING CLOUD SYNC — ROOM NOT YET GUARANTEED"),
      RULE,
      RULE,
      ...receiptPairLines("Reference", "LOCAL-0D5C2F3E"),
      ...receiptPairLines("Guest", "Kofi Boateng"),
      ...receiptPairLines("Phone", "—"),
      ...receiptPairLines("Room", "101, 102"),
      ...receiptPairLines(
        "Arrival",
        new Date(2026, 1, 10).toLocaleDateString(undefined, { day: "numeric", month: "short", year: "numeric" }),
      ),
      ...receiptPairLines("Departure", "not a date"),
      ...receiptPairLines("Guests", "1 adult, 1 children"),
      ...receiptPairLines("Recorded", new Date(BOOKING.createdAt).toLocaleString()),
      RULE,
      RULE,
      ...receiptPairLines("Expected stay total", `NGN ${(90000).toLocaleString()}`),
      "",
      ...centreReceiptText("We will confirm room availability when this workstation reconnects."),
      ...centreReceiptText("Powered by Tavorendiquist"),
      ...centreReceiptText(MAKER_HUB_ADDRESS),
    ]);
  });

  it("confirms a synced reservation without a warning", () => {
    const booking = { ...BOOKING, state: "SYNCED" as const, adults: 2, children: 0, guest: { ...BOOKING.guest, phone: "+233 20 000" } };
    const { container } = render(<ReservationAcknowledgementDocument booking={booking} currency="NGN" hotelName="H" />);
    const lines = linesOf(container, "front-desk-print-document");
    expect(lines).toContain(centreReceiptText("Reservation confirmation")[0]);
    expect(lines).toContain(receiptPairLines("Guests", "2 adults")[0]);
    expect(lines).toContain(receiptPairLines("Phone", "+233 20 000")[0]);
    expect(lines).toContain(centreReceiptText("Reservation confirmed. Please retain this document.")[0]);
    expect(lines.join("\n")).not.toContain("PENDING");
  });
});
