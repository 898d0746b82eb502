// The front desk on the hotel model: rooms, reservations, stays and their
// folios, and the ten front-desk actions. Check-in puts the guest in house,
// the reservation checked in and the room occupied; check-out leaves the
// room dirty; payments and charges move the folio's balance; a room transfer
// frees the old room. Reservations from the workstation's outbox carry a
// client reference: the same reference answers the reservation made first.
// So do folio payments and charges, which post once per reference.
#include <algorithm>
#include <set>
#include <variant>

#include "support/fake_cloud/hotel_json.h"
#include "support/fake_cloud/owner_house_postings.h"
#include "support/fake_cloud/route_table.h"

namespace korvane::testing {

namespace {

// Spelling must match exactly for room_status to accept a value. OCCUPIED is listed, yet
// room_status takes it only for a room that already has a stay in it.
const std::set<std::string> kRoomStatuses = {"AVAILABLE", "RESERVED",   "OCCUPIED",    "DIRTY",
                                             "CLEANING",  "INSPECTION", "MAINTENANCE", "OUT_OF_ORDER"};
// Checked only for charges sent by a client through add_charge. check_in and extend_stay write
// their ROOM lines directly.
const std::set<std::string> kChargeTypes = {"OTHER", "ROOM", "FOOD", "BEVERAGE", "SERVICE", "TAX"};

// Shared 409 for a room that cannot be taken: check-in, extension, transfer and a new reservation
// all answer with it. It names the room's number, since the id means nothing to the desk.
Reply room_unavailable(const Room& room) {
  return refuse(409, "ROOM_NOT_AVAILABLE", "Room " + room.number + " is no longer available.");
}

Reply stay_not_found() { return not_found("STAY_NOT_FOUND", "This stay does not exist."); }

// For a stay that exists but has another status, such as one already checked out. A stay that is
// missing gets stay_not_found instead.
Reply stay_not_in_house(const Stay& stay) {
  return refuse(409, "STAY_NOT_IN_HOUSE", "Stay " + stay.stay_number + " is not in house.");
}

// Nights between two instants, counted on the hotel's calendar (at least 1).
long nights_between(const HotelModel& hotel, const std::string& from, const std::string& to) {
  const auto first = parse_instant(from, hotel.clock);
  const auto last = parse_instant(to, hotel.clock);
  // A date that cannot be read counts as one night, so the caller still gets a usable multiplier.
  if (!first || !last) return 1;
  // Calendar days are subtracted, not hours: arriving on the 1st at 15:00 and leaving on the 3rd
  // at 12:00 is 45 hours but 2 nights. Arrival and departure on the same day give 0, which is
  // raised to 1; create_reservation allows such dates.
  return std::max<long>(1, (hotel.clock.day_of(*last) - hotel.clock.day_of(*first)).count());
}

// Whether another booking holds `room_id` on any night of [from, to).
bool room_booked(HotelModel& hotel, const std::string& room_id, Instant from, Instant to,
                 const std::string& except_reservation) {
  for (const Reservation& reservation : hotel.reservations) {
    // extend_stay passes the stay's own reservation here, so a guest's booking cannot block its
    // own extension.
    if (reservation.id == except_reservation) continue;
    // Only these three statuses claim a room for later nights; checked-in and checked-out
    // reservations are passed over.
    if (reservation.status != "CONFIRMED" && reservation.status != "PENDING" && reservation.status != "HOLD") continue;
    const bool holds_room = std::any_of(reservation.rooms.begin(), reservation.rooms.end(),
                                        [&](const ReservationRoom& booked) { return booked.room_id == room_id; });
    const auto arrival = parse_instant(reservation.arrival_date, hotel.clock);
    const auto departure = parse_instant(reservation.departure_date, hotel.clock);
    // Both comparisons are strict, so bookings may touch end to end. For an extension from the 5th
    // at noon to the 7th at noon, a booking arriving on the 7th at noon does not clash, while one
    // arriving on the 6th does. A booking whose dates cannot be read never clashes.
    if (holds_room && arrival && departure && *arrival < to && *departure > from) return true;
  }
  return false;
}

// One payment of a folio form: {paymentMethodId, amount, reference?}.
struct PaymentInput {
  // Not owned. It is set in every PaymentInput that read_payment returns, and record_payment
  // dereferences it without a check.
  const PaymentMethod* method = nullptr;
  // Above 0 once read_payment has returned it; 12.50 is held as 1250.
  Hundredths amount = 0;
  std::optional<std::string> reference;
};

// Checks one payment and changes nothing, returning either the payment or the refusal to send.
// Callers keep the result and record it later, once all their other checks have passed. The key
// names are parameters because check-in and check-out carry the payment among other fields
// (depositAmount, paymentReference), while folio payments use amount and reference.
std::variant<PaymentInput, Reply> read_payment(HotelModel& hotel, const nlohmann::json& body, const char* method_key,
                                               const char* amount_key, const char* reference_key) {
  // Split payments hand in raw array entries, which may be any JSON value, so the test has to be
  // here.
  if (!body.is_object()) return invalid("Each payment must be an object.");
  // The contains test must come first: indexing a const JSON object with a missing key is
  // undefined behaviour in nlohmann::json.
  const auto amount = body.contains(amount_key) ? read_decimal(body[amount_key]) : std::nullopt;
  if (!amount || *amount <= 0) return invalid("Enter a payment amount above 0.");
  const auto method_id = text_member(body, method_key);
  PaymentMethod* method = method_id ? hotel.payment_method(*method_id) : nullptr;
  if (method == nullptr || !method->active) {
    return refuse(422, "PAYMENT_METHOD_NOT_FOUND", "Choose an active payment method.");
  }
  // Credit accounts are refused for every payment read from a form. owner_house_transfer adds its
  // pm-credit line to the stay itself and does not pass through here.
  if (method->type == "CREDIT_ACCOUNT") {
    return refuse(422, "PAYMENT_METHOD_NOT_ALLOWED", method->name + " cannot take a direct payment.");
  }
  auto reference = text_member(body, reference_key);
  if (reference) reference = trimmed(*reference);
  // A reference of blanks becomes no reference at all, so it cannot satisfy a method that requires
  // one and is not stored as empty text.
  if (reference && reference->empty()) reference.reset();
  if (method->requires_reference && !reference) {
    return refuse(422, "PAYMENT_REFERENCE_REQUIRED", method->name + " requires a transaction reference.");
  }
  return PaymentInput{method, *amount, reference};
}

// Expects input that read_payment accepted and does no checks of its own. It returns a copy, which
// stays valid when later payments make the stay's list grow.
FolioPayment record_payment(Stay& stay, const PaymentInput& input) {
  FolioPayment payment{new_record_id(), input.method->id, input.amount, input.reference, iso_utc(now_instant())};
  stay.payments.push_back(payment);
  return payment;
}

// Builds all the lists on every call and checks no permissions, which is left to the routes. The
// reservations and stays routes pick their list out by key, so renaming a key here breaks them
// too.
nlohmann::json bootstrap(Caller& caller) {
  HotelModel& hotel = caller.hotel;
  nlohmann::json rooms = nlohmann::json::array();
  for (const Room& room : hotel.rooms) rooms.push_back(room_json(hotel, room));
  nlohmann::json reservations = nlohmann::json::array();
  for (const Reservation& reservation : hotel.reservations) reservations.push_back(reservation_json(hotel, reservation));
  nlohmann::json stays = nlohmann::json::array();
  for (const Stay& stay : hotel.stays) stays.push_back(stay_json(hotel, stay));
  return {{"rooms", rooms},
          {"reservations", reservations},
          {"stays", stays},
          {"paymentMethods", active_payment_methods_json(hotel)}};
}

// Every check, the deposit included, runs before a stay number is drawn or anything is written, so
// a refused check-in leaves the reservation, the rooms and the folio as they were. New checks
// belong above the creation of the stay.
Reply check_in(Caller& caller, const httplib::Request& request) {
  HotelModel& hotel = caller.hotel;
  const auto body = object_body(request);
  if (!body) return invalid("The request body must be a JSON object.");
  const auto reservation_id = text_member(*body, "reservationId");
  const auto room_id = text_member(*body, "roomId");
  if (!reservation_id || !room_id) return invalid("reservationId and roomId are required.");
  Reservation* reservation = hotel.reservation(*reservation_id);
  if (reservation == nullptr) return not_found("RESERVATION_NOT_FOUND", "This reservation does not exist.");
  // Tested ahead of the general status check so that a second check-in gets its own error code
  // rather than the one for unconfirmed reservations.
  if (reservation->status == "CHECKED_IN") {
    return refuse(409, "RESERVATION_ALREADY_CHECKED_IN",
                  "Reservation " + reservation->confirmation_code + " is already checked in.");
  }
  if (reservation->status != "CONFIRMED") {
    return refuse(409, "RESERVATION_NOT_CONFIRMED",
                  "Only a confirmed reservation can be checked in (" + reservation->status + ").");
  }
  // roomId must name a booked room even when overrideRoomId sends the guest elsewhere. The entry
  // found here also sets the price: the room charge below uses its nightly rate whichever room is
  // assigned.
  const auto booked = std::find_if(reservation->rooms.begin(), reservation->rooms.end(),
                                   [&](const ReservationRoom& entry) { return entry.room_id == *room_id; });
  if (booked == reservation->rooms.end()) {
    return refuse(422, "RESERVATION_ROOM_MISMATCH", "The room is not part of this reservation.");
  }
  std::string assigned = *room_id;
  if (const auto other = text_member(*body, "overrideRoomId")) {
    const auto reason = text_member(*body, "roomOverrideReason");
    // The length is taken after trimming, so padding a short reason with spaces does not help.
    if (!reason || trimmed(*reason).size() < 4) {
      return refuse(422, "ROOM_OVERRIDE_REASON_REQUIRED", "Give a reason of at least 4 characters for the room change.");
    }
    Room* override_room = hotel.room(*other);
    if (override_room == nullptr) return not_found("ROOM_NOT_FOUND", "This room does not exist.");
    // An override room must be AVAILABLE. RESERVED is accepted below for the booked room, but for
    // another room it may mean that someone else is expected in it.
    if (override_room->status != "AVAILABLE") return room_unavailable(*override_room);
    assigned = *other;
  }
  Room* room = hotel.room(assigned);
  if (room == nullptr) return not_found("ROOM_NOT_FOUND", "This room does not exist.");
  // Room status and stays are separate records, so both are consulted: a room is refused if a stay
  // is in it, whatever its status says.
  if ((room->status != "AVAILABLE" && room->status != "RESERVED") || hotel.stay_in_room(room->id) != nullptr) {
    return room_unavailable(*room);
  }
  std::optional<PaymentInput> deposit;
  // The deposit is optional, but once the key is present it must pass in full: a depositAmount of
  // 0 is refused, not ignored.
  if (body->contains("depositAmount")) {
    auto read = read_payment(hotel, *body, "paymentMethodId", "depositAmount", "paymentReference");
    if (auto* refused = std::get_if<Reply>(&read)) return *refused;
    deposit = std::get<PaymentInput>(read);
  }

  Stay stay;
  // One number serves both the stay and its folio: 12 gives stay-12, S-12, folio-12 and F-12.
  const int number = hotel.next_number("STAY");
  stay.id = "stay-" + std::to_string(number);
  stay.stay_number = "S-" + std::to_string(number);
  stay.status = "IN_HOUSE";
  stay.reservation_id = reservation->id;
  stay.guest_id = reservation->guest_id;
  stay.room_id = room->id;
  stay.scheduled_arrival = reservation->arrival_date;
  stay.scheduled_departure = reservation->departure_date;
  stay.checked_in_at = iso_utc(now_instant());
  stay.folio_id = "folio-" + std::to_string(number);
  stay.folio_number = "F-" + std::to_string(number);
  const long nights = nights_between(hotel, reservation->arrival_date, reservation->departure_date);
  // The whole stay is charged at check-in. Quantity and money are both in hundredths, so 3 nights
  // at 90.00 become quantity 300, unit price 9000 and total 27000. The total multiplies by the
  // plain night count, since using 300 would make it 100 times too large.
  stay.charges.push_back({new_record_id(), "ROOM",
                          "Room charge · " + std::to_string(nights) + (nights == 1 ? " night" : " nights"),
                          nights * 100, booked->nightly_rate, booked->nightly_rate * nights, *stay.checked_in_at,
                          std::nullopt});
  // Has to come before the stay is added to the hotel, because that stores a copy and a later
  // change to this local would be lost.
  if (deposit) record_payment(stay, *deposit);
  reservation->status = "CHECKED_IN";
  room->status = "OCCUPIED";
  // A room booked but not used goes back on sale.
  if (assigned != *room_id) {
    // Only a RESERVED room is released. A booked room in some other state, such as DIRTY, keeps
    // it.
    if (Room* released = hotel.room(*room_id); released != nullptr && released->status == "RESERVED") {
      released->status = "AVAILABLE";
    }
  }
  hotel.stays.push_back(stay);
  return created(checkout_summary_json(hotel, hotel.stays.back()));
}

// Closes the stay once its balance is covered, optionally with a last payment in the same request.
// As in check_in, nothing is written until every refusal has been ruled out.
Reply check_out(Caller& caller, const httplib::Request& request) {
  HotelModel& hotel = caller.hotel;
  const auto body = object_body(request);
  if (!body) return invalid("The request body must be a JSON object.");
  const auto stay_id = text_member(*body, "stayId");
  if (!stay_id) return invalid("stayId is required.");
  Stay* stay = hotel.stay(*stay_id);
  if (stay == nullptr) return stay_not_found();
  if (stay->status != "IN_HOUSE") return stay_not_in_house(*stay);
  std::optional<PaymentInput> payment;
  if (body->contains("paymentAmount")) {
    auto read = read_payment(hotel, *body, "paymentMethodId", "paymentAmount", "paymentReference");
    if (auto* refused = std::get_if<Reply>(&read)) return *refused;
    payment = std::get<PaymentInput>(read);
  }
  // The payment is counted here without being recorded yet. With a balance of 150.00 and a payment
  // of 100.00, 50.00 is still owed, so check-out is refused and the 100.00 is not posted either.
  // Only a positive remainder blocks; zero or a credit passes.
  const Hundredths owed = HotelModel::balance_of(*stay) - (payment ? payment->amount : 0);
  if (owed > 0) {
    return refuse(409, "STAY_BALANCE_OUTSTANDING",
                  "The folio still has an outstanding balance of " + hotel.currency + " " + decimal_text(owed) + ".");
  }
  if (payment) record_payment(*stay, *payment);
  stay->status = "CHECKED_OUT";
  stay->checked_out_at = iso_utc(now_instant());
  // The room and the reservation are updated only if they are found; the stay is closed either
  // way.
  if (Room* room = hotel.room(stay->room_id)) room->status = "DIRTY";
  if (Reservation* reservation = hotel.reservation(stay->reservation_id)) reservation->status = "CHECKED_OUT";
  return ok(checkout_summary_json(hotel, *stay));
}

// Sets a room's status by hand while keeping it in line with the stays: a room with a guest can
// only be OCCUPIED, and a room without one can be anything else.
Reply room_status(Caller& caller, const httplib::Request& request) {
  HotelModel& hotel = caller.hotel;
  Room* room = hotel.room(request.matches[1].str());
  if (room == nullptr) return not_found("ROOM_NOT_FOUND", "This room does not exist.");
  const auto body = object_body(request);
  // A missing or malformed body leaves the status empty and so gets the same refusal as an unknown
  // status.
  const auto status = body ? text_member(*body, "status") : std::nullopt;
  if (!status || !kRoomStatuses.contains(*status)) return invalid("Choose a valid room status.");
  // Occupancy is read from the stays, not from the room's present status, which is the very value
  // being changed.
  const bool occupied = hotel.stay_in_room(room->id) != nullptr;
  if (occupied && *status != "OCCUPIED") {
    return refuse(409, "ROOM_OCCUPIED", "Room " + room->number + " has a guest in house.");
  }
  if (!occupied && *status == "OCCUPIED") {
    return refuse(409, "ROOM_STATUS_INVALID", "A room is occupied by checking a guest in.");
  }
  room->status = *status;
  return ok(room_json(hotel, *room));
}

// The stay of a folio action, or the refusal.
std::variant<Stay*, Reply> in_house_stay(HotelModel& hotel, const httplib::Request& request) {
  // The first capture group of the route must be the stay id for every handler that starts here.
  // When the result holds a Stay pointer it is never null, so callers dereference it at once.
  Stay* stay = hotel.stay(request.matches[1].str());
  if (stay == nullptr) return stay_not_found();
  if (stay->status != "IN_HOUSE") return stay_not_in_house(*stay);
  return stay;
}

// Posts a payment each time it runs. The rule of one posting per client reference comes from
// registering the route with post_once, not from this handler.
Reply record_single_payment(Caller& caller, const httplib::Request& request) {
  auto found = in_house_stay(caller.hotel, request);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  Stay& stay = *std::get<Stay*>(found);
  const auto body = object_body(request);
  if (!body) return invalid("The request body must be a JSON object.");
  auto read = read_payment(caller.hotel, *body, "paymentMethodId", "amount", "reference");
  if (auto* refused = std::get_if<Reply>(&read)) return *refused;
  const FolioPayment payment = record_payment(stay, std::get<PaymentInput>(read));
  return created({{"payment", folio_payment_json(caller.hotel, payment)},
                  {"balance", decimal_text(HotelModel::balance_of(stay))}});
}

// All payments or none.
Reply record_split_payment(Caller& caller, const httplib::Request& request) {
  auto found = in_house_stay(caller.hotel, request);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  Stay& stay = *std::get<Stay*>(found);
  const auto body = object_body(request);
  // The empty iterator only gives both branches the same type. It is never compared, because the
  // missing body is tested first in the next condition.
  const auto payments = body ? body->find("payments") : nlohmann::json::const_iterator{};
  if (!body || payments == body->end() || !payments->is_array() || payments->size() < 2 || payments->size() > 6) {
    return invalid("A split payment needs 2 to 6 payments.");
  }
  // Every entry is read before the first is recorded. If the third of three payments is refused,
  // the first two have not reached the folio.
  std::vector<PaymentInput> inputs;
  for (const nlohmann::json& entry : *payments) {
    auto read = read_payment(caller.hotel, entry, "paymentMethodId", "amount", "reference");
    if (auto* refused = std::get_if<Reply>(&read)) return *refused;
    inputs.push_back(std::get<PaymentInput>(read));
  }
  nlohmann::json recorded = nlohmann::json::array();
  for (const PaymentInput& input : inputs) {
    recorded.push_back(folio_payment_json(caller.hotel, record_payment(stay, input)));
  }
  return created({{"payments", recorded}, {"balance", decimal_text(HotelModel::balance_of(stay))}});
}

// Adds one line to the folio of a stay in house and answers with the new balance. All fields are
// checked before the line is built.
Reply add_charge(Caller& caller, const httplib::Request& request) {
  auto found = in_house_stay(caller.hotel, request);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  Stay& stay = *std::get<Stay*>(found);
  const auto body = object_body(request);
  if (!body) return invalid("The request body must be a JSON object.");
  const auto type = text_member(*body, "chargeType");
  const auto description = text_member(*body, "description");
  // A missing quantity means 1, held as 100. A quantity that is present but unreadable stays empty
  // and is refused below, not replaced by the default.
  const auto quantity = body->contains("quantity") ? read_decimal((*body)["quantity"]) : std::optional<Hundredths>(100);
  // Assigned rather than chosen in a conditional expression, whose optional
  // GCC 12 at -O2 takes for uninitialised where it is read below.
  std::optional<Hundredths> unit_price;
  if (body->contains("unitPrice")) unit_price = read_decimal((*body)["unitPrice"]);
  if (!type || !kChargeTypes.contains(*type)) return invalid("Choose a valid charge type.");
  if (!description || trimmed(*description).empty()) return invalid("A charge needs a description.");
  if (!quantity || *quantity <= 0) return invalid("The quantity must be above 0.");
  // Zero is allowed so that a free item can be listed, unlike the quantity, which must be
  // positive. A missing price is refused.
  if (!unit_price || *unit_price < 0) return invalid("The unit price must be 0 or more.");
  // Price and quantity are both in hundredths, so their plain product would be 100 times too
  // large: 2.50 times 3 is 250 times 300, or 75000, where the line total is 750. times_quantity
  // does the scaling.
  FolioCharge charge{new_record_id(), *type,         *description, *quantity, *unit_price,
                     times_quantity(*unit_price, *quantity), iso_utc(now_instant()), std::nullopt};
  stay.charges.push_back(charge);
  return created(
      {{"charge", folio_charge_json(stay, charge)}, {"balance", decimal_text(HotelModel::balance_of(stay))}});
}

// Moves the departure to a later day, posts the added nights to the folio and carries the new date
// to the reservation. The room must be free for the added span before anything changes.
Reply extend_stay(Caller& caller, const httplib::Request& request) {
  HotelModel& hotel = caller.hotel;
  auto found = in_house_stay(hotel, request);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  Stay& stay = *std::get<Stay*>(found);
  const auto body = object_body(request);
  const auto departure = body ? text_member(*body, "departureDate") : std::nullopt;
  // Assigned rather than chosen in a conditional expression, whose optional
  // GCC 12 at -O2 takes for uninitialised where it is read below.
  std::optional<std::chrono::sys_days> day;
  // Only a bare date of ten characters is parsed. A longer timestamp leaves the day empty and ends
  // in the refusal below.
  if (departure && departure->size() == 10) day = parse_day(*departure);
  const auto current = parse_instant(stay.scheduled_departure, hotel.clock);
  if (!day || !current) return invalid("Choose a departure date (YYYY-MM-DD).");
  const auto old_day = hotel.clock.day_of(*current);
  // Days are compared, not instants, so a later hour on the current departure day is not an
  // extension. This also keeps the number of extra nights at 1 or more.
  if (*day <= old_day) {
    return refuse(422, "STAY_EXTENSION_INVALID", "The new departure must be after " + day_text(old_day) + ".");
  }
  // The new departure is always noon on the hotel's clock, whatever the hour of the old one.
  const Instant new_departure = hotel.clock.at(*day, std::chrono::hours(12));
  // Only the span from the present departure to the new one is tested; the nights before it
  // already belong to this stay.
  if (room_booked(hotel, stay.room_id, *current, new_departure, stay.reservation_id)) {
    return room_unavailable(*hotel.room(stay.room_id));
  }
  const long extra = (*day - old_day).count();
  Hundredths rate = 0;
  // The rate comes from the first room line of the reservation. With no reservation or no room
  // lines it stays 0, and the nights are still listed on the folio.
  if (const Reservation* reservation = hotel.reservation(stay.reservation_id); reservation && !reservation->rooms.empty()) {
    rate = reservation->rooms.front().nightly_rate;
  }
  stay.scheduled_departure = iso_utc(new_departure);
  // Moving the departure from the 5th to the 8th gives 3 extra nights: at 90.00 that is quantity
  // 300, unit price 9000 and total 27000. The nights charged at check-in keep their own line.
  stay.charges.push_back({new_record_id(), "ROOM",
                          "Stay extension · " + std::to_string(extra) + (extra == 1 ? " night" : " nights"),
                          extra * 100, rate, rate * extra, iso_utc(now_instant()), std::nullopt});
  // room_json aside, later reads may use either record, so the reservation's departure is kept
  // equal to the stay's.
  if (Reservation* reservation = hotel.reservation(stay.reservation_id)) {
    reservation->departure_date = stay.scheduled_departure;
  }
  return ok(stay_json(hotel, stay));
}

// Moves a guest to another room during the stay. The two rooms and the stay change together after
// all checks, and the charges already on the folio are left as they are.
Reply transfer_room(Caller& caller, const httplib::Request& request) {
  HotelModel& hotel = caller.hotel;
  auto found = in_house_stay(hotel, request);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  Stay& stay = *std::get<Stay*>(found);
  const auto body = object_body(request);
  const auto room_id = body ? text_member(*body, "roomId") : std::nullopt;
  const auto reason = body ? text_member(*body, "reason") : std::nullopt;
  if (!room_id) return invalid("roomId is required.");
  if (!reason || trimmed(*reason).size() < 4) return invalid("Give a reason of at least 4 characters.");
  Room* target = hotel.room(*room_id);
  if (target == nullptr) return not_found("ROOM_NOT_FOUND", "This room does not exist.");
  // Tested before availability, because the guest's own room is occupied and would otherwise be
  // reported as no longer available.
  if (target->id == stay.room_id) return refuse(422, "ROOM_TRANSFER_SAME_ROOM", "The guest is already in this room.");
  if (target->status != "AVAILABLE" || hotel.stay_in_room(target->id) != nullptr) return room_unavailable(*target);
  // Must run while the stay still holds the old room id; after the assignment below, this lookup
  // would find the new room.
  if (Room* old_room = hotel.room(stay.room_id)) old_room->status = "AVAILABLE";
  target->status = "OCCUPIED";
  stay.room_id = target->id;
  return ok(stay_json(hotel, stay));
}

// A partial update: fields that are not sent keep their values. Both names are checked before
// either is written, so a short last name does not leave a changed first name behind.
Reply update_guest(Caller& caller, const httplib::Request& request) {
  Guest* guest = caller.hotel.guest(request.matches[1].str());
  if (guest == nullptr) return not_found("GUEST_NOT_FOUND", "This guest does not exist.");
  const auto body = object_body(request);
  if (!body) return invalid("The request body must be a JSON object.");
  const auto first = text_member(*body, "firstName");
  const auto last = text_member(*body, "lastName");
  if (first && trimmed(*first).size() < 2) return invalid("The first name needs at least 2 characters.");
  if (last && trimmed(*last).size() < 2) return invalid("The last name needs at least 2 characters.");
  if (first) guest->first_name = trimmed(*first);
  if (last) guest->last_name = trimmed(*last);
  for (const char* key : {"email", "phone", "alternatePhone", "identificationType", "identificationNumber", "address",
                          "notes", "nationality", "city", "country"}) {
    const auto value = text_member(*body, key);
    if (!value) continue;
    // A blank value removes the detail, while a missing key leaves it alone: sending a phone of
    // spaces deletes the stored phone.
    if (trimmed(*value).empty()) {
      guest->details.erase(key);
    } else {
      guest->details[key] = trimmed(*value);
    }
  }
  return ok(guest_json(*guest));
}

Reply owner_house_transfer(Caller& caller, const httplib::Request& request) {
  HotelModel& hotel = caller.hotel;
  auto found = in_house_stay(hotel, request);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  Stay& stay = *std::get<Stay*>(found);
  const auto body = object_body(request);
  if (!body) return invalid("The request body must be a JSON object.");
  // Taken once, before posting, and used for both the owner house entry and the payment line, so
  // the two amounts agree. A balance of 150.00 gives a payment of 150.00 and leaves 0 on the
  // folio.
  const Hundredths balance = HotelModel::balance_of(stay);
  const Room* room = hotel.room(stay.room_id);
  OwnerHousePostingInput posting{*body, balance, "ROOM_FOLIO", "ROOMS",
                                 "Stay " + stay.stay_number + " · Room " + (room ? room->number : stay.room_id),
                                 "Room folio " + stay.folio_number};
  auto posted = post_to_owner_house(caller, posting);
  if (auto* refused = std::get_if<Reply>(&posted)) return *refused;
  const auto& [entry, repeated] = std::get<OwnerHousePosted>(posted);
  // A repeated posting already has its payment line from the first time. Adding another would
  // credit the folio twice, so a repeat only reports the existing entry, with 200 instead of 201.
  if (!repeated) {
    // The transaction number is stored as the payment's reference, which links the folio line to
    // the owner house entry.
    stay.payments.push_back({new_record_id(), "pm-credit", balance, entry->transaction_number,
                             iso_utc(now_instant())});
  }
  return Reply{repeated ? 200 : 201,
               {{"transaction", owner_house_entry_json(caller.state, *entry)},
                {"balance", decimal_text(HotelModel::balance_of(stay))}}};
}

// Creates a guest and a confirmed reservation from one request. Both are built up locally and
// stored only after every check, so a refused request leaves neither behind.
Reply create_reservation(Caller& caller, const httplib::Request& request) {
  HotelModel& hotel = caller.hotel;
  const auto body = object_body(request);
  if (!body) return invalid("The request body must be a JSON object.");
  const auto reference = text_member(*body, "clientReference");
  if (!reference || reference->empty()) return invalid("clientReference is required.");
  // Runs before the other fields are looked at, so a resend gets the first reservation back even
  // if its dates or rooms now differ. No second guest is created either.
  for (const Reservation& existing : hotel.reservations) {
    if (existing.client_reference == *reference) return ok(reservation_json(hotel, existing));
  }
  const auto guest = body->find("guest");
  const auto first = guest != body->end() ? text_member(*guest, "firstName") : std::nullopt;
  const auto last = guest != body->end() ? text_member(*guest, "lastName") : std::nullopt;
  if (!first || !last || trimmed(*first).empty() || trimmed(*last).empty()) {
    return invalid("The guest's first and last names are required.");
  }
  const auto arrival_text = text_member(*body, "arrivalDate");
  const auto departure_text = text_member(*body, "departureDate");
  const auto arrival = arrival_text ? parse_instant(*arrival_text, hotel.clock) : std::nullopt;
  const auto departure = departure_text ? parse_instant(*departure_text, hotel.clock) : std::nullopt;
  if (!arrival || !departure) return invalid("Arrival and departure dates are required.");
  // Leaving on the arrival day is accepted; nights_between later charges it as one night.
  if (hotel.clock.day_of(*departure) < hotel.clock.day_of(*arrival)) {
    return invalid("The departure cannot be before the arrival.");
  }
  const auto rooms = body->find("rooms");
  if (rooms == body->end() || !rooms->is_array() || rooms->empty()) return invalid("Choose at least one room.");
  Reservation reservation;
  for (const nlohmann::json& entry : *rooms) {
    const auto room_id = entry.is_object() ? text_member(entry, "roomId") : std::nullopt;
    Room* room = room_id ? hotel.room(*room_id) : nullptr;
    if (room == nullptr) return refuse(422, "RESERVATION_ROOM_NOT_FOUND", "A chosen room does not exist.");
    // Only rooms out of use are refused. An occupied or dirty room can be booked, as its present
    // status does not describe the arrival day, and booking does not change that status.
    if (room->status == "MAINTENANCE" || room->status == "OUT_OF_ORDER") return room_unavailable(*room);
    const RoomType* type = hotel.room_type(room->room_type_id);
    // Without a nightlyRate the room type's base rate applies, or 0 if the type is not found. A
    // rate that is present but unreadable is refused, not replaced.
    const auto rate = entry.contains("nightlyRate") ? read_decimal(entry["nightlyRate"])
                                                     : std::optional<Hundredths>(type ? type->base_rate : 0);
    if (!rate || *rate < 0) return invalid("A nightly rate must be 0 or more.");
    // The entry is known to be an object here, since a room id was read from it; value() would
    // throw on any other kind. Missing counts mean one adult and no children.
    reservation.rooms.push_back({room->id, entry.value("adults", 1), entry.value("children", 0), *rate});
  }
  Guest record;
  // Ids follow the size of the guest list: with 4 guests on file the next is guest-5, numbered
  // G-1005. They stay unique only as long as no guest is removed from the list.
  record.id = "guest-" + std::to_string(hotel.guests.size() + 1);
  record.guest_number = "G-" + std::to_string(1000 + hotel.guests.size() + 1);
  record.first_name = trimmed(*first);
  record.last_name = trimmed(*last);
  for (const char* key : {"phone", "email", "identificationType", "identificationNumber"}) {
    if (const auto value = text_member(*guest, key); value && !value->empty()) record.details[key] = *value;
  }
  hotel.guests.push_back(record);
  reservation.id = "res-" + new_record_id();
  reservation.confirmation_code = "HV-" + std::to_string(hotel.next_number("RESERVATION"));
  reservation.status = "CONFIRMED";
  // Stored as UTC text from the parsed instant, so every accepted input form ends up in the same
  // format.
  reservation.arrival_date = iso_utc(*arrival);
  reservation.departure_date = iso_utc(*departure);
  reservation.guest_id = record.id;
  // An unreadable value becomes 0 here, whereas an unreadable nightly rate refuses the whole
  // request.
  reservation.deposit_required =
      body->contains("depositRequired") ? read_decimal((*body)["depositRequired"]).value_or(0) : 0;
  reservation.special_requests = text_member(*body, "specialRequests");
  reservation.internal_notes = text_member(*body, "internalNotes");
  // The search at the top of this function matches on this field, so a resend is recognised only
  // because it is stored.
  reservation.client_reference = *reference;
  reservation.source = "DESKTOP";
  reservation.created_at = iso_utc(now_instant());
  hotel.reservations.push_back(reservation);
  return created(reservation_json(hotel, hotel.reservations.back()));
}

}  // namespace

void add_front_desk_routes(RouteTable& routes) {
  CloudState& state = routes.state();
  // Every route below goes through this wrapper, which pairs a handler with the permissions it
  // needs.
  const auto route = [&state](std::vector<std::string> permissions, ModelHandler handler) {
    return model_route(state, std::move(permissions), std::move(handler));
  };
  routes.get("rooms", route({"rooms.view"}, [](Caller& caller, const httplib::Request&) {
               nlohmann::json rooms = nlohmann::json::array();
               for (const Room& room : caller.hotel.rooms) rooms.push_back(room_json(caller.hotel, room));
               return ok(rooms);
             }));
  routes.get("reservations", route({"reservations.view"}, [](Caller& caller, const httplib::Request&) {
               return ok(bootstrap(caller)["reservations"]);
             }));
  routes.get("stays/front-desk-bootstrap",
             route({"rooms.view"}, [](Caller& caller, const httplib::Request&) {
               // The route itself asks only for rooms.view, but the reply also holds reservations
               // and stays, so those two permissions are checked here.
               if (!caller.may("reservations.view") || !caller.may("stays.view")) {
                 return refuse(403, kPermissionDeniedCode, "You do not have permission to perform this action.");
               }
               return ok(bootstrap(caller));
             }));
  routes.get("stays/payment-methods", route({"stays.view", "payments.receive"}, [](Caller& caller, const auto&) {
               return ok(active_payment_methods_json(caller.hotel));
             }));
  routes.get("settings/payment-methods", route({"settings.manage"}, [](Caller& caller, const auto&) {
               nlohmann::json methods = nlohmann::json::array();
               // Inactive methods are listed as well, for the settings screen, so each entry
               // carries its active flag.
               for (const PaymentMethod& method : caller.hotel.payment_methods) {
                 nlohmann::json entry = payment_method_json(method);
                 entry["active"] = method.active;
                 methods.push_back(entry);
               }
               return ok(methods);
             }));
  routes.get("stays", route({"stays.view"}, [](Caller& caller, const auto&) { return ok(bootstrap(caller)["stays"]); }));
  routes.get("stays/([^/]+)/checkout-summary", route({"stays.view"}, [](Caller& caller, const auto& request) {
               const Stay* stay = caller.hotel.stay(request.matches[1].str());
               return stay != nullptr ? ok(checkout_summary_json(caller.hotel, *stay)) : stay_not_found();
             }));
  routes.post("stays/check-in", route({"stays.check_in"}, check_in));
  routes.post("stays/check-out", route({"stays.check_out"}, check_out));
  routes.patch("rooms/([^/]+)/status", route({"rooms.change_status"}, room_status));
  // A folio line sent again under its client reference is posted once.
  routes.post_once("stays/([^/]+)/payments/split", route({"payments.receive"}, record_split_payment));
  routes.post_once("stays/([^/]+)/payments", route({"payments.receive"}, record_single_payment));
  routes.post_once("stays/([^/]+)/charges", route({"payments.receive"}, add_charge));
  // Sending the same extension twice does not charge twice: after the first, the date is no longer
  // later than the departure and extend_stay refuses it.
  routes.post("stays/([^/]+)/extend", route({"reservations.update"}, extend_stay));
  routes.post("stays/([^/]+)/transfer-room", route({"reservations.update"}, transfer_room));
  routes.patch("guests/([^/]+)", route({"guests.update"}, update_guest));
  routes.post("stays/([^/]+)/owner-house-transfer", route({"finance.owner_house.manage"}, owner_house_transfer));
  // A plain post is enough, because create_reservation recognises a repeated client reference
  // itself.
  routes.post("reservations/desktop", route({"reservations.create"}, create_reservation));
}

}  // namespace korvane::testing
