import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { announceOutboxSynced } from "../../lib/cloud-state";
import { getDesktopOutbox, type OutboxOperation } from "../../lib/status-commands";
import { operation } from "../../test/fixtures";
import { submitOperationalMutation } from "../operations/operations-commands";
import type { FrontDeskData } from "../operations/operations-schemas";
import { addDays, localDayKey } from "../operations/calendar-days";
import { allowSlowForms, frontDeskData, reservation } from "../operations/test-fixtures";
import { FrontDeskScreen } from "./FrontDeskScreen";
import { refusedReservationsText } from "./pending-reservations-state";

allowSlowForms();

vi.mock("../operations/operations-commands", () => ({
  loadFrontDeskDetail: vi.fn(),
  submitFrontDeskAction: vi.fn(),
  submitOperationalMutation: vi.fn(),
}));
vi.mock("../../lib/status-commands", () => ({ getDesktopOutbox: vi.fn() }));
vi.mock("../printing", () => ({ printGuestBill: vi.fn(), printReservationAcknowledgement: vi.fn() }));

const OPERATION_ID = "9f3a6c1e-0000-4000-8000-000000000001";
const PERMISSIONS = ["rooms.view", "reservations.view", "stays.view", "reservations.create"];

/** The screen as the area screen holds it: a reload swaps in the cloud's next snapshot. */
function Harness({ next, onNotice }: { next: () => FrontDeskData; onNotice: (notice: string | null) => void }) {
  const [data, setData] = useState(() => frontDeskData({ reservations: [reservation("res-1", [["r101", "101"]])] }));
  return (
    <FrontDeskScreen
      data={data}
      source="CACHE"
      search=""
      permissions={PERMISSIONS}
      currency="GHS"
      currentUserId="user-1"
      propertyName="Harbour View"
      onNotice={onNotice}
      onReload={async () => setData(next())}
    />
  );
}

// Tonight, as the new-reservation dialog offers rooms from today.
const TODAY = localDayKey(new Date());
// The outbox row holds the reference the page sent, once it has sent one.
const queuedRow = (status: OutboxOperation["status"]) => {
  const clientReference = vi.mocked(submitOperationalMutation).mock.calls[0]?.[1].payload.clientReference;
  return operation(OPERATION_ID, status, {
    payload: {
      guest: { firstName: "Akosua", lastName: "Badu" },
      rooms: [{ roomId: "r103" }],
      arrivalDate: TODAY,
      departureDate: addDays(TODAY, 1),
      ...(clientReference === undefined ? {} : { clientReference }),
    },
  });
};

async function queueReservation(next: () => FrontDeskData = () => frontDeskData()) {
  const user = userEvent.setup();
  const onNotice = vi.fn();
  vi.mocked(submitOperationalMutation).mockResolvedValue({ operationId: OPERATION_ID, state: "QUEUED", data: null, message: "Saved locally." });
  render(<Harness next={next} onNotice={onNotice} />);
  await user.click(screen.getByRole("button", { name: "New reservation" }));
  const dialog = screen.getByRole("dialog", { name: "New reservation" });
  await user.type(within(dialog).getByLabelText("First name"), "Akosua");
  await user.type(within(dialog).getByLabelText("Last name"), "Badu");
  await user.type(within(dialog).getByLabelText("Phone"), "0201234567");
  await user.click(within(dialog).getByRole("checkbox", { name: /Room 103/ }));
  vi.mocked(getDesktopOutbox).mockImplementation(async () => [queuedRow("PENDING")]);
  await user.click(within(dialog).getByRole("button", { name: "Save reservation" }));
  await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  expect(screen.getByRole("listitem", { name: "Akosua Badu LOCAL-9F3A6C1E" })).toHaveTextContent("pending sync");
  return { onNotice };
}

beforeEach(() => {
  vi.resetAllMocks();
  vi.mocked(getDesktopOutbox).mockResolvedValue([]);
});

describe("the front desk after a sync run", () => {
  it("drops a request the sync sent at once and shows the booking made from it with its cloud reference", async () => {
    // The cloud keeps the booking under the reference the request carried.
    const sentReference = () => vi.mocked(submitOperationalMutation).mock.calls[0]![1].payload.clientReference as string;
    const booked = () =>
      reservation("res-77", [["r103", "103"]], {
        confirmationCode: "RES-2026-0077",
        clientReference: sentReference(),
        primaryGuest: { firstName: "Akosua", lastName: "Badu" },
      });
    const { onNotice } = await queueReservation(() =>
      frontDeskData({ reservations: [reservation("res-1", [["r101", "101"]]), booked()] }),
    );

    act(() => announceOutboxSynced([]));

    expect(screen.queryByRole("listitem", { name: "Akosua Badu LOCAL-9F3A6C1E" })).toBeNull();
    const confirmed = await screen.findByRole("listitem", { name: "Akosua Badu RES-2026-0077" });
    expect(confirmed).toBeInTheDocument();
    // Listed once: the booking, not the request beside it.
    expect(screen.getAllByRole("listitem", { name: /Akosua Badu/ })).toHaveLength(1);
    const banner = screen.getByRole("status");
    expect(banner).toHaveTextContent("Reservation confirmed");
    expect(banner).toHaveTextContent("RES-2026-0077 · Akosua Badu · Room 103");
    expect(onNotice).toHaveBeenLastCalledWith("Reservation RES-2026-0077 confirmed by the cloud.");
  });

  it("tells a refusal of a request made here as an alert, not as the saved banner", async () => {
    const { onNotice } = await queueReservation();

    act(() => announceOutboxSynced([queuedRow("CONFLICT")]));

    expect(await screen.findByRole("alert")).toHaveTextContent(refusedReservationsText([OPERATION_ID]));
    expect(screen.queryByText("Reservation saved on this workstation")).toBeNull();
    expect(onNotice).toHaveBeenLastCalledWith(null);
    expect(screen.getByRole("listitem", { name: "Akosua Badu LOCAL-9F3A6C1E" })).toHaveTextContent("sync conflict");
  });

  it("does not bring back a request the run sent when an older outbox listing answers after it", async () => {
    let answerListing: (rows: OutboxOperation[]) => void = () => undefined;
    vi.mocked(getDesktopOutbox).mockReturnValueOnce(new Promise((resolve) => (answerListing = resolve)));
    render(<Harness next={() => frontDeskData()} onNotice={vi.fn()} />);

    // The run sent the request; the listing asked for at opening answers late.
    act(() => announceOutboxSynced([]));
    await act(async () => answerListing([queuedRow("PENDING")]));

    expect(screen.queryByRole("listitem", { name: "Akosua Badu LOCAL-9F3A6C1E" })).toBeNull();
  });

  it("keeps a request that is still waiting, and reads nothing again", async () => {
    // Were the snapshot read again, the booking already listed would go.
    await queueReservation();
    act(() => announceOutboxSynced([queuedRow("PENDING")]));
    expect(screen.getByRole("listitem", { name: "Akosua Badu LOCAL-9F3A6C1E" })).toHaveTextContent("pending sync");
    expect(screen.getByText("Reservation saved on this workstation")).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByRole("listitem", { name: "Efua Owusu RES-res-1" })).toBeInTheDocument();
  });
});

describe("a request sent to the cloud holds its room until a snapshot shows it", () => {
  async function roomsOffered() {
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "New reservation" }));
    const dialog = screen.getByRole("dialog", { name: "New reservation" });
    const rooms = within(dialog).queryAllByRole("checkbox").map((box) => box.closest("label")?.querySelector("bdi")?.textContent);
    await user.click(within(dialog).getByRole("button", { name: "Cancel" }));
    return rooms;
  }

  it("when the run sent it and the snapshot could not be read again", async () => {
    await queueReservation(() => {
      throw new Error("The cloud could not be reached.");
    });
    act(() => announceOutboxSynced([]));
    await waitFor(() => expect(screen.queryByRole("listitem", { name: "Akosua Badu LOCAL-9F3A6C1E" })).toBeNull());
    expect(await roomsOffered()).not.toContain("103");
  });

  it("when the cloud confirmed it at once and the snapshot read after it failed", async () => {
    const user = userEvent.setup();
    vi.mocked(submitOperationalMutation).mockResolvedValue({ operationId: OPERATION_ID, state: "SYNCED", data: { confirmationCode: "RES-9" }, message: "Saved to the cloud." });
    render(
      <Harness
        next={() => {
          throw new Error("The cloud could not be reached.");
        }}
        onNotice={vi.fn()}
      />,
    );
    await user.click(screen.getByRole("button", { name: "New reservation" }));
    const dialog = screen.getByRole("dialog", { name: "New reservation" });
    await user.type(within(dialog).getByLabelText("First name"), "Akosua");
    await user.type(within(dialog).getByLabelText("Last name"), "Badu");
    await user.type(within(dialog).getByLabelText("Phone"), "0201234567");
    await user.click(within(dialog).getByRole("checkbox", { name: /Room 103/ }));
    await user.click(within(dialog).getByRole("button", { name: "Save reservation" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(await roomsOffered()).not.toContain("103");
  });

  it("and no longer once the snapshot shows the booking made from it", async () => {
    const reference = () => vi.mocked(submitOperationalMutation).mock.calls[0]![1].payload.clientReference as string;
    await queueReservation(() =>
      frontDeskData({
        reservations: [
          reservation("res-1", [["r101", "101"]]),
          reservation("res-77", [["r103", "103"]], { status: "CANCELLED", clientReference: reference() }),
        ],
      }),
    );
    act(() => announceOutboxSynced([]));
    await waitFor(() => expect(screen.queryByRole("listitem", { name: "Akosua Badu LOCAL-9F3A6C1E" })).toBeNull());
    // The booking the cloud made was cancelled since: the snapshot's word stands.
    expect(await roomsOffered()).toContain("103");
  });
});

describe("refusedReservationsText", () => {
  it("names each request by its local reference", () => {
    expect(refusedReservationsText(["9f3a6c1e-1", "0a1b2c3d-2"])).toBe(
      "Reservation requests LOCAL-9F3A6C1E, LOCAL-0A1B2C3D were refused by the cloud during sync. Review them in Pending and conflicted work on the Overview.",
    );
  });
});
