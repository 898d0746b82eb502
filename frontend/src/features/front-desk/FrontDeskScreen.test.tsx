import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { getDesktopOutbox } from "../../lib/status-commands";
import { operation } from "../../test/fixtures";
import { submitFrontDeskAction, submitOperationalMutation } from "../operations/operations-commands";
import { allowSlowForms, frontDeskData, guest, reservation, stay } from "../operations/test-fixtures";
import { printReceiptSection } from "../printing";
import { FrontDeskScreen } from "./FrontDeskScreen";
import { ALL_PERMISSIONS, renderScreen, sectionPrinted, tab } from "./front-desk-test-screen";
import { forgetLineReferences } from "./folio-line-references";
import { isolate } from "../../lib/bidi";

allowSlowForms();

vi.mock("../operations/operations-commands", () => ({
  loadFrontDeskDetail: vi.fn(),
  submitFrontDeskAction: vi.fn(),
  submitOperationalMutation: vi.fn(),
}));
vi.mock("../../lib/status-commands", () => ({ getDesktopOutbox: vi.fn() }));
vi.mock("../printing", async (original) => ({
  ...(await original<typeof import("../printing")>()),
  printReceiptSection: vi.fn(),
}));

beforeEach(() => {
  vi.resetAllMocks();
  forgetLineReferences();
  vi.mocked(getDesktopOutbox).mockResolvedValue([]);
});

describe("FrontDeskScreen offline and reservations", () => {
  it("with a saved copy disables every cloud action but still takes reservations", async () => {
    const user = userEvent.setup();
    renderScreen("CACHE");
    expect(screen.getByRole("note")).toHaveTextContent(/^Offline operations\./);
    expect(screen.getByRole("button", { name: "Check in" })).toBeDisabled();
    await user.click(tab(/in house/i));
    expect(screen.getByRole("button", { name: "Folio" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Check out" })).toBeDisabled();
    await user.click(tab(/rooms/i));
    expect(screen.getByLabelText("Status of room 101")).toBeDisabled();
    expect(screen.getByRole("button", { name: "New reservation" })).toBeEnabled();
  });

  it("lists a queued reservation at once with its local reference and banner", async () => {
    const user = userEvent.setup();
    const operationId = "9f3a6c1e-0000-4000-8000-000000000001";
    vi.mocked(submitOperationalMutation).mockResolvedValue({ operationId, state: "QUEUED", data: null, message: "Saved locally and waiting to sync." });
    const { onNotice, onReload } = renderScreen("CACHE");
    await user.click(screen.getByRole("button", { name: "New reservation" }));
    const dialog = screen.getByRole("dialog", { name: "New reservation" });
    await user.type(within(dialog).getByLabelText("First name"), "Akosua");
    await user.type(within(dialog).getByLabelText("Last name"), "Badu");
    await user.type(within(dialog).getByLabelText("Phone"), "0201234567");
    await user.click(within(dialog).getByRole("checkbox", { name: /Room 103/ }));
    vi.mocked(getDesktopOutbox).mockResolvedValue([
      operation(operationId, "PENDING", {
        payload: { ...vi.mocked(submitOperationalMutation).mock.calls[0]?.[1]?.payload, guest: { firstName: "Akosua", lastName: "Badu" }, rooms: [{ roomId: "r103" }], arrivalDate: "2026-12-17", departureDate: "2026-12-18" },
      }),
    ]);
    await user.click(within(dialog).getByRole("button", { name: "Save reservation" }));

    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    const mutation = vi.mocked(submitOperationalMutation).mock.calls[0]?.[1];
    expect(mutation).toMatchObject({ kind: "RESERVATION_CREATE", payload: { guest: { firstName: "Akosua" } } });
    expect(mutation?.aggregateId).toMatch(/^[0-9a-f-]{36}$/);
    const banner = screen.getByRole("status");
    expect(banner).toHaveTextContent("Reservation saved on this workstation");
    expect(banner).toHaveTextContent("LOCAL-9F3A6C1E · Akosua Badu · Room 103");
    expect(onNotice).toHaveBeenCalledWith("Reservation request saved locally. It will be confirmed after sync.");
    expect(onReload).not.toHaveBeenCalled();
    const row = screen.getByRole("listitem", { name: "Akosua Badu LOCAL-9F3A6C1E" });
    expect(row).toHaveTextContent("pending sync");
    expect(tab(/arrivals/i)).toHaveTextContent("2");

    // The acknowledgement of a queued booking goes to the printer as a queued one, under the hotel's name.
    let printed: HTMLElement | null = null;
    vi.mocked(printReceiptSection).mockImplementation(async () => {
      printed = sectionPrinted();
    });
    await user.click(screen.getByRole("button", { name: "Print acknowledgement" }));
    await waitFor(() => expect(printReceiptSection).toHaveBeenCalledWith("front-desk-print-document"));
    expect(printed).not.toBeNull();
    const acknowledgement = printed as unknown as HTMLElement;
    expect(acknowledgement.getAttribute("aria-label")).toBe("Printable reservation acknowledgement");
    expect(acknowledgement).toHaveTextContent("Harbour View");
    expect(acknowledgement).toHaveTextContent("Reservation request acknowledgement");
    expect(acknowledgement).toHaveTextContent("PENDING CLOUD SYNC");
    expect(acknowledgement).toHaveTextContent("LOCAL-9F3A6C1E");
    expect(acknowledgement).toHaveTextContent("Akosua Badu");
    expect(acknowledgement).toHaveTextContent("0201234567");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("keeps the dialog open with the cloud's message on a conflict", async () => {
    const user = userEvent.setup();
    vi.mocked(submitOperationalMutation).mockResolvedValue({ operationId: "op-c", state: "CONFLICT", data: null, message: "Room 101 is already booked." });
    renderScreen();
    await user.click(screen.getByRole("button", { name: "New reservation" }));
    const dialog = screen.getByRole("dialog", { name: "New reservation" });
    await user.type(within(dialog).getByLabelText("First name"), "Akosua");
    await user.type(within(dialog).getByLabelText("Last name"), "Badu");
    await user.type(within(dialog).getByLabelText("Phone"), "0201234567");
    await user.type(within(dialog).getByLabelText("Email"), "akosua@example.com");
    await user.click(within(dialog).getByRole("checkbox", { name: /Room 103/ }));
    await user.click(within(dialog).getByRole("button", { name: "Save reservation" }));
    expect(await within(dialog).findByRole("alert")).toHaveTextContent("Room 101 is already booked.");
    expect(within(dialog).getByLabelText("First name")).toHaveValue("Akosua");
    expect(getDesktopOutbox).toHaveBeenCalledTimes(2);

    // Pressed again unchanged, it is the same request under the same reference;
    // a changed form is a new one.
    await user.click(within(dialog).getByRole("button", { name: "Save reservation" }));
    await waitFor(() => expect(submitOperationalMutation).toHaveBeenCalledTimes(2));
    await user.type(within(dialog).getByLabelText("Last name"), "h");
    await user.click(within(dialog).getByRole("button", { name: "Save reservation" }));
    await waitFor(() => expect(submitOperationalMutation).toHaveBeenCalledTimes(3));
    const [first, again, changed] = vi.mocked(submitOperationalMutation).mock.calls.map(([, mutation]) => mutation);
    expect(first?.payload.clientReference).toMatch(/^[0-9a-f-]{36}$/);
    expect(again).toEqual(first);
    expect(changed?.payload.clientReference).not.toBe(first?.payload.clientReference);
    expect(changed?.aggregateId).not.toBe(first?.aggregateId);
  });

  it("saves a room status only when it differs from the current one", async () => {
    const user = userEvent.setup();
    vi.mocked(submitFrontDeskAction).mockResolvedValue({});
    const { onNotice } = renderScreen();
    await user.click(tab(/rooms/i));
    const card = screen.getByRole("listitem", { name: "Room 101" });
    const save = within(card).getByRole("button", { name: "Save" });
    expect(save).toBeDisabled();
    await user.selectOptions(within(card).getByLabelText("Status of room 101"), "OUT_OF_ORDER");
    await user.click(save);
    expect(submitFrontDeskAction).toHaveBeenCalledWith(expect.any(String), { kind: "ROOM_STATUS", resourceId: "r101", payload: { status: "OUT_OF_ORDER" } });
    await waitFor(() => expect(onNotice).toHaveBeenCalledWith(`Room ${isolate("101")} status updated.`));
  });
});

describe("FrontDeskScreen lists, counts and search", () => {
  const PENDING_ID = "aaaa1111-0000-4000-8000-000000000001";
  const CONFLICT_ID = "bbbb2222-0000-4000-8000-000000000002";
  const today = new Date().toISOString();

  function busyData() {
    return frontDeskData({
      reservations: [
        reservation("res-1", [["r101", "101"]]),
        reservation("res-2", [["r102", "102"]], { status: "PENDING", primaryGuest: { ...guest("Yaw", "Mensah"), phone: "0559999999" } }),
        reservation("res-3", [["r103", "103"]], { status: "CANCELLED", primaryGuest: guest("Ama", "Boateng") }),
      ],
      stays: [
        stay("s1", "r102", "102", { scheduledDeparture: today }),
        stay("s2", "r103", "103", { scheduledDeparture: "2099-01-01T11:00:00.000Z", primaryGuest: guest("Esi", "Darko") }),
        stay("s3", "r101", "101", { status: "CHECKED_OUT", primaryGuest: guest("Old", "Guest") }),
      ],
    });
  }

  function outbox() {
    const payload = (firstName: string, lastName: string, roomIds: string[]) => ({
      guest: { firstName, lastName },
      rooms: roomIds.map((roomId) => ({ roomId, adults: 1, children: 0 })),
      arrivalDate: "2026-12-17",
      departureDate: "2026-12-18",
    });
    return [
      operation(PENDING_ID, "PENDING", { payload: payload("Kofi", "Tetteh", ["r101", "r102"]) }),
      operation(CONFLICT_ID, "CONFLICT", { payload: payload("Abena", "Sarpong", ["r103"]) }),
    ];
  }

  async function renderBusy(search = "") {
    vi.mocked(getDesktopOutbox).mockResolvedValue(outbox());
    const view = render(
      <FrontDeskScreen
        data={busyData()}
        source="CLOUD"
        search={search}
        permissions={ALL_PERMISSIONS}
        currency="GHS"
        currentUserId="user-1"
        propertyName="Harbour View"
        onNotice={vi.fn()}
        onReload={vi.fn(async () => undefined)}
      />,
    );
    // The pending rows arrive with the outbox answer.
    await waitFor(() => expect(tab(/^arrivals/)).toHaveTextContent("arrivals4"));
    return view;
  }

  const rowNames = () => screen.queryAllByRole("listitem").map((item) => item.getAttribute("aria-label"));
  const kpi = (label: string) => screen.getByText(label, { selector: "p" }).nextElementSibling?.textContent;

  it("counts tiles and tabs from the lists, pending reservations included, whatever the search", async () => {
    await renderBusy("no such guest");
    expect([kpi("Available rooms"), kpi("Arrivals"), kpi("In house"), kpi("Due out today")]).toEqual(["2", "4", "2", "1"]);
    const tabs = within(screen.getByRole("group", { name: "Front desk queues" })).getAllByRole("button");
    expect(tabs.map((button) => button.textContent)).toEqual([
      "calendar5",
      "reservations5",
      "rooms3",
      "arrivals4",
      "in house2",
      "departures1",
    ]);
    // The labels are shown as written, lower case, without a capitalising style.
    for (const button of tabs) expect(button.querySelector("span")?.className ?? "").not.toMatch(/capitalize/);
  });

  it("lists each pending room as \"Room \" and its number, a conflict as a sync conflict", async () => {
    const user = userEvent.setup();
    await renderBusy();
    await user.click(tab(/^reservations/));
    const pendingRow = screen.getByRole("listitem", { name: "Kofi Tetteh LOCAL-AAAA1111" });
    expect(pendingRow).toHaveTextContent(/LOCAL-AAAA1111 · Room 101, Room 102 · /);
    expect(pendingRow).toHaveTextContent("pending sync");
    expect(pendingRow).toHaveTextContent("Awaiting cloud");
    const conflictRow = screen.getByRole("listitem", { name: "Abena Sarpong LOCAL-BBBB2222" });
    expect(conflictRow).toHaveTextContent("sync conflict");
    expect(conflictRow).toHaveTextContent("Needs review");

    await user.click(tab(/^arrivals/));
    expect(screen.getByRole("listitem", { name: "Kofi Tetteh LOCAL-AAAA1111" })).toHaveTextContent(/LOCAL-AAAA1111 · Rooms 101, 102 · /);
    expect(screen.getByRole("listitem", { name: "Abena Sarpong LOCAL-BBBB2222" })).toHaveTextContent("Review in Overview");
  });

  it.each([
    ["rooms", "suite", ["Room 102"]],
    ["rooms", "DIRTY", ["Room 103"]],
    ["rooms", "deluxe", ["Room 101", "Room 103"]],
    ["reservations", "res-res-2", ["Yaw Mensah RES-res-2"]],
    ["reservations", "0559999999", ["Yaw Mensah RES-res-2"]],
    ["reservations", "kofi", ["Kofi Tetteh LOCAL-AAAA1111"]],
    ["reservations", "103", ["Ama Boateng RES-res-3"]],
    ["arrivals", "aaaa1111", ["Kofi Tetteh LOCAL-AAAA1111"]],
    ["arrivals", "102", ["Kofi Tetteh LOCAL-AAAA1111", "Yaw Mensah RES-res-2"]],
    ["arrivals", "103", ["Abena Sarpong LOCAL-BBBB2222"]],
    ["arrivals", "OWUSU", ["Efua Owusu RES-res-1"]],
    ["in house", "sty-s2", ["Esi Darko STY-s2"]],
    ["in house", "102", ["Kwame Asante STY-s1"]],
    ["departures", "kwame", ["Kwame Asante STY-s1"]],
    ["departures", "esi", []],
  ])("on %s, the search %j shows %j", async (tabName, search, expected) => {
    const user = userEvent.setup();
    await renderBusy(search);
    await user.click(tab(new RegExp(`^${tabName}`)));
    expect(rowNames()).toEqual(expected);
  });
});
