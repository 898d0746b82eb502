import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { localMidnight } from "../operations/calendar-days";
import { allowSlowForms, frontDeskData, reservation, room } from "../operations/test-fixtures";
import { CheckInDialog } from "./CheckInDialog";
import { NewReservationDialog } from "./NewReservationDialog";
import { checkInRoomChoices } from "./room-availability";
import { withoutIsolates } from "../../lib/bidi";

allowSlowForms();

const NOW = () => new Date(2026, 11, 17, 9, 0);

function renderNewReservation(changes: Partial<Parameters<typeof NewReservationDialog>[0]> = {}) {
  const onSubmit = vi.fn();
  render(
    <NewReservationDialog
      data={frontDeskData()}
      pendingReservations={[]}
      currency="GHS"
      error={null}
      saving={false}
      onSubmit={onSubmit}
      onClose={vi.fn()}
      now={NOW}
      {...changes}
    />,
  );
  return onSubmit;
}

const roomBox = (number: string) => screen.getByRole("checkbox", { name: new RegExp(`Room ${number}\\b`) });

async function fillGuest(user: ReturnType<typeof userEvent.setup>, email = "") {
  await user.type(screen.getByLabelText("First name"), "Efua");
  await user.type(screen.getByLabelText("Last name"), "Owusu");
  await user.type(screen.getByLabelText("Phone"), "0244123456");
  if (email !== "") await user.type(screen.getByLabelText("Email"), email);
}

describe("NewReservationDialog", () => {
  it("starts today to tomorrow and keeps save disabled until a room is ticked", () => {
    renderNewReservation();
    expect(screen.getByLabelText("Arrival")).toHaveValue("2026-12-17");
    expect(screen.getByLabelText("Arrival")).toHaveAttribute("min", "2026-12-17");
    expect(screen.getByLabelText("Departure")).toHaveValue("2026-12-18");
    expect(screen.getByRole("button", { name: "Save reservation" })).toBeDisabled();
  });

  it("moves the departure after a later arrival and unticks every room", async () => {
    const user = userEvent.setup();
    renderNewReservation();
    await user.click(roomBox("101"));
    expect(roomBox("101")).toBeChecked();
    fireEvent.change(screen.getByLabelText("Arrival"), { target: { value: "2026-12-18" } });
    expect(screen.getByLabelText("Departure")).toHaveValue("2026-12-19");
    expect(screen.getByLabelText("Departure")).toHaveAttribute("min", "2026-12-18");
    expect(roomBox("101")).not.toBeChecked();
  });

  it("does not submit without the guest's required details", async () => {
    const user = userEvent.setup();
    const onSubmit = renderNewReservation();
    await user.click(roomBox("101"));
    await user.type(screen.getByLabelText("First name"), "E");
    await user.click(screen.getByRole("button", { name: "Save reservation" }));
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it("builds the payload from the ticked rooms in ticking order", async () => {
    const user = userEvent.setup();
    const onSubmit = renderNewReservation();
    await fillGuest(user, "  Efua.Owusu@Example.COM ");
    await user.click(roomBox("102"));
    await user.click(roomBox("101"));
    const room101 = within(screen.getByRole("group", { name: "Room 101" }));
    await user.clear(room101.getByLabelText("Adults"));
    await user.type(room101.getByLabelText("Adults"), "2");
    await user.type(screen.getByLabelText("Internal note"), "  late arrival ");
    await user.click(screen.getByRole("button", { name: "Save reservation" }));
    expect(onSubmit).toHaveBeenCalledTimes(1);
    expect(onSubmit.mock.calls[0]?.[0]).toEqual({
      guest: { firstName: "Efua", lastName: "Owusu", phone: "0244123456", email: "efua.owusu@example.com" },
      rooms: [
        { roomId: "r102", adults: 1, children: 0, nightlyRate: 25000 },
        { roomId: "r101", adults: 2, children: 0, nightlyRate: 20000 },
      ],
      arrivalDate: localMidnight("2026-12-17").toISOString(),
      departureDate: localMidnight("2026-12-18").toISOString(),
      adults: 3,
      children: 0,
      depositRequired: 0,
      internalNotes: "late arrival",
    });
  });

  it("offers no taken room and says so when none is left", () => {
    const data = frontDeskData({
      rooms: [room("r101", "101"), room("r102", "102", { currentStatus: "OUT_OF_ORDER" })],
      reservations: [reservation("a", [["r101", "101"]], { arrivalDate: "2026-12-16", departureDate: "2026-12-18" })],
    });
    renderNewReservation({ data });
    expect(screen.queryByRole("checkbox")).toBeNull();
    expect(screen.getByText("No room is available in the saved property snapshot for these dates.")).toBeInTheDocument();
  });

  it("shows the screen's error and the saving state", () => {
    renderNewReservation({ error: "Room 101 is no longer available.", saving: true });
    expect(screen.getByRole("alert")).toHaveTextContent("Room 101 is no longer available.");
    expect(screen.getByRole("button", { name: "Saving reservation…" })).toBeDisabled();
  });
});

describe("CheckInDialog", () => {
  const booked = reservation("res-1", [["r101", "101"]]);

  function renderCheckIn() {
    const onSubmit = vi.fn();
    const data = frontDeskData({ rooms: [room("r101", "101"), room("r102", "102"), room("r103", "103", { currentStatus: "DIRTY" })] });
    render(
      <CheckInDialog
        reservation={booked}
        otherRooms={checkInRoomChoices(data, [], booked, "2026-12-17")}
        paymentMethods={data.paymentMethods}
        currency="GHS"
        error={null}
        saving={false}
        onSubmit={onSubmit}
        onClose={vi.fn()}
      />,
    );
    return onSubmit;
  }

  it("offers only other available rooms and non-credit methods", () => {
    renderCheckIn();
    const assign = screen.getByLabelText("Room to assign at check-in");
    expect(within(assign).getAllByRole("option").map((o) => withoutIsolates(o.textContent ?? ""))).toEqual(["Keep the booked room", "Room 102 · Deluxe"]);
    const methods = screen.getByLabelText("Payment method");
    expect(within(methods).getAllByRole("option").map((o) => o.textContent)).toEqual(["No deposit", "Cash", "Card"]);
  });

  it("starts the booked room at \"Select room\" and sends nothing until one is chosen", async () => {
    const user = userEvent.setup();
    const onSubmit = renderCheckIn();
    const booked = screen.getByLabelText("Booked room") as HTMLSelectElement;
    expect(booked.value).toBe("");
    expect(within(booked).getAllByRole("option").map((o) => withoutIsolates(o.textContent ?? ""))).toEqual(["Select room", "Room 101"]);
    await user.click(screen.getByRole("button", { name: "Complete check-in" }));
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it("blocks a room change without a reason of at least 4 characters", async () => {
    const user = userEvent.setup();
    const onSubmit = renderCheckIn();
    await user.selectOptions(screen.getByLabelText("Booked room"), "r101");
    await user.selectOptions(screen.getByLabelText("Room to assign at check-in"), "r102");
    await user.type(screen.getByLabelText("Room-change reason"), "AC");
    await user.click(screen.getByRole("button", { name: "Complete check-in" }));
    expect(onSubmit).not.toHaveBeenCalled();
    await user.type(screen.getByLabelText("Room-change reason"), " broken");
    await user.click(screen.getByRole("button", { name: "Complete check-in" }));
    expect(onSubmit.mock.calls[0]?.[0]).toEqual({
      kind: "CHECK_IN",
      resourceId: "res-1",
      payload: { reservationId: "res-1", roomId: "r101", overrideRoomId: "r102", roomOverrideReason: "AC broken" },
    });
  });

  it("sends no deposit or method for a zero deposit but keeps the reference", async () => {
    const user = userEvent.setup();
    const onSubmit = renderCheckIn();
    await user.selectOptions(screen.getByLabelText("Booked room"), "r101");
    await user.selectOptions(screen.getByLabelText("Payment method"), "pm-cash");
    await user.type(screen.getByLabelText("Payment reference"), " RCPT-9 ");
    await user.click(screen.getByRole("button", { name: "Complete check-in" }));
    expect(onSubmit.mock.calls[0]?.[0].payload).toEqual({ reservationId: "res-1", roomId: "r101", paymentReference: "RCPT-9" });
  });

  it("sends a deposit with its method", async () => {
    const user = userEvent.setup();
    const onSubmit = renderCheckIn();
    await user.selectOptions(screen.getByLabelText("Booked room"), "r101");
    await user.clear(screen.getByLabelText("Deposit (GHS)"));
    await user.type(screen.getByLabelText("Deposit (GHS)"), "5000");
    await user.selectOptions(screen.getByLabelText("Payment method"), "pm-card");
    await user.click(screen.getByRole("button", { name: "Complete check-in" }));
    expect(onSubmit.mock.calls[0]?.[0].payload).toEqual({ reservationId: "res-1", roomId: "r101", depositAmount: 5000, paymentMethodId: "pm-card" });
  });
});
