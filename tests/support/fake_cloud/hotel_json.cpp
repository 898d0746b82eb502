/*
 * Turns the hotel's records into the JSON the cloud answers with. Larger builders are made of
 * smaller ones: checkout_summary_json embeds stay_json, which embeds guest_json and room_ref_json.
 * Records refer to each other by id, so a builder looks up the linked record while it writes, and
 * a link that finds nothing becomes null or a fallback value instead of an error. The builders
 * leave the model unchanged, although most take it by non-const reference because its lookups are
 * non-const.
 */
#include "support/fake_cloud/hotel_json.h"

#include <algorithm>

namespace korvane::testing {

namespace {

// The detail keys guest_json writes, which must match the keys of Guest::details exactly. A detail
// stored under a key that is not listed here is left out of the JSON.
const char* const kGuestDetails[] = {"phone",   "email", "alternatePhone", "identificationType", "identificationNumber",
                                     "nationality", "address", "city",  "country",     "notes"};

}  // namespace

// Absent values stay in the object as an explicit null, so a reader finds the same keys whether or
// not the field was set.
json text_or_null(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

json person_json(const CloudUser& user) {
  return {{"id", user.id}, {"firstName", user.first_name}, {"lastName", user.last_name}};
}

// Used for ids stored on other records, such as an order's opened_by. An id that matches no user
// gives null, so the surrounding record can still be written.
json person_json(const CloudState& state, const std::string& user_id) {
  const CloudUser* user = state.find_user_by_id(user_id);
  return user != nullptr ? person_json(*user) : json(nullptr);
}

json staff_member_json(const CloudUser& user) {
  json roles = json::array();
  for (const json& role : user.roles) {
    if (role.is_string()) {
      // Derives a display name from the role key: FRONT_DESK becomes "FRONT DESK", then everything
      // after the first character is lowered, giving "Front desk". The "key" field keeps the
      // original spelling.
      std::string name = role.get<std::string>();
      std::replace(name.begin(), name.end(), '_', ' ');
      std::transform(name.begin() + 1, name.end(), name.begin() + 1, [](unsigned char c) { return std::tolower(c); });
      roles.push_back({{"key", role}, {"name", name}});
    } else {
      // A role that is not a plain string is passed through unchanged, so an entry that already
      // carries its own key and name keeps them.
      roles.push_back(role);
    }
  }
  json member = person_json(user);
  member["email"] = user.email;
  member["roles"] = roles;
  return member;
}

json guest_json(const Guest& guest) {
  json out = {{"id", guest.id},
              {"guestNumber", guest.guest_number},
              {"firstName", guest.first_name},
              {"lastName", guest.last_name}};
  for (const char* key : kGuestDetails) {
    // Uses find rather than operator[], which cannot be called on a const map and would otherwise
    // insert an empty text where null is wanted.
    const auto found = guest.details.find(key);
    out[key] = found != guest.details.end() ? json(found->second) : json(nullptr);
  }
  return out;
}

json room_ref_json(HotelModel& hotel, const std::string& room_id) {
  const Room* room = hotel.room(room_id);
  // An unknown room still gives an object, with the id shown as its number. This short form has no
  // "name" or "roomType", so readers of the result cannot count on those two keys.
  if (room == nullptr) return {{"id", room_id}, {"number", room_id}};
  const RoomType* type = hotel.room_type(room->room_type_id);
  return {{"id", room->id},
          {"number", room->number},
          {"name", room->name},
          {"roomType", {{"id", room->room_type_id}, {"name", type != nullptr ? type->name : ""}}}};
}

json room_json(HotelModel& hotel, const Room& room) {
  // The type id comes from the room itself and is written even when no such type exists; the name
  // is then empty and the base rate is written from 0.
  const RoomType* type = hotel.room_type(room.room_type_id);
  return {{"id", room.id},
          {"number", room.number},
          {"name", room.name},
          {"floor", room.floor},
          {"capacity", room.capacity},
          {"currentStatus", room.status},
          {"roomType",
           {{"id", room.room_type_id},
            {"name", type != nullptr ? type->name : ""},
            {"baseRate", decimal_text(type != nullptr ? type->base_rate : 0)}}}};
}

json reservation_json(HotelModel& hotel, const Reservation& reservation) {
  const auto first = parse_instant(reservation.arrival_date, hotel.clock);
  const auto last = parse_instant(reservation.departure_date, hotel.clock);
  // One night is the starting value and also the result when either date fails to parse, so a
  // reservation with unreadable dates is still priced.
  long nights = 1;
  // Counts hotel calendar days, not elapsed time. Arriving at 14:00 on the 17th and leaving at
  // 12:00 on the 19th is 46 hours but 2 nights. Both instants go through day_of because the UTC
  // day can differ from the hotel's near midnight. The lower bound of 1 covers arrival and
  // departure on the same day, or dates in the wrong order.
  if (first && last) nights = std::max<long>(1, (hotel.clock.day_of(*last) - hotel.clock.day_of(*first)).count());
  json rooms = json::array();
  Hundredths total = 0;
  int adults = 0;
  int children = 0;
  for (const ReservationRoom& booked : reservation.rooms) {
    rooms.push_back({{"roomId", booked.room_id},
                     {"adults", booked.adults},
                     {"children", booked.children},
                     {"nightlyRate", decimal_text(booked.nightly_rate)},
                     {"room", room_ref_json(hotel, booked.room_id)}});
    // Each room is charged at its own rate for the full length. Two rooms at 1500000 and 1000000
    // hundredths for 2 nights add 3000000 and 2000000, a grand total of 5000000. The deposit is
    // written separately and is not taken off this total.
    total += booked.nightly_rate * nights;
    adults += booked.adults;
    children += booked.children;
  }
  const Guest* guest = hotel.guest(reservation.guest_id);
  return {{"id", reservation.id},
          {"confirmationCode", reservation.confirmation_code},
          {"status", reservation.status},
          {"arrivalDate", reservation.arrival_date},
          {"departureDate", reservation.departure_date},
          {"nights", nights},
          {"adults", adults},
          {"children", children},
          {"grandTotal", decimal_text(total)},
          {"depositRequired", decimal_text(reservation.deposit_required)},
          {"currency", hotel.currency},
          {"source", reservation.source},
          {"clientReference", text_or_null(reservation.client_reference)},
          {"specialRequests", text_or_null(reservation.special_requests)},
          {"internalNotes", text_or_null(reservation.internal_notes)},
          {"createdAt", reservation.created_at},
          {"primaryGuest", guest != nullptr ? guest_json(*guest) : json(nullptr)},
          {"rooms", rooms}};
}

json stay_json(HotelModel& hotel, const Stay& stay) {
  const Guest* guest = hotel.guest(stay.guest_id);
  // Only the confirmation code comes from the reservation. The scheduled times are the stay's own
  // copies, and reservationId is written even when the lookup finds nothing.
  const Reservation* reservation = hotel.reservation(stay.reservation_id);
  return {{"id", stay.id},
          {"stayNumber", stay.stay_number},
          {"status", stay.status},
          {"reservationId", stay.reservation_id},
          {"confirmationCode", reservation != nullptr ? json(reservation->confirmation_code) : json(nullptr)},
          {"scheduledArrival", stay.scheduled_arrival},
          {"scheduledDeparture", stay.scheduled_departure},
          {"checkedInAt", text_or_null(stay.checked_in_at)},
          {"checkedOutAt", text_or_null(stay.checked_out_at)},
          {"balance", decimal_text(HotelModel::balance_of(stay))},
          {"primaryGuest", guest != nullptr ? guest_json(*guest) : json(nullptr)},
          {"room", room_ref_json(hotel, stay.room_id)}};
}

json folio_charge_json(const Stay& stay, const FolioCharge& charge) {
  // The link is stored on the reversing charge alone, so the other direction is found by scanning
  // the stay's charges for one that names this id. A charge with no reversal_of_id never matches,
  // since an empty optional is unequal to any string. If several charges name the same id, the
  // last one is shown.
  json reversal = nullptr;
  for (const FolioCharge& other : stay.charges) {
    if (other.reversal_of_id == charge.id) {
      reversal = {{"id", other.id}, {"description", other.description}, {"postedAt", other.posted_at}};
    }
  }
  return {{"id", charge.id},
          {"chargeType", charge.charge_type},
          {"description", charge.description},
          {"quantity", decimal_text(charge.quantity)},
          {"unitPrice", decimal_text(charge.unit_price)},
          {"totalAmount", decimal_text(charge.total)},
          {"postedAt", charge.posted_at},
          {"reversalOfId", text_or_null(charge.reversal_of_id)},
          {"reversal", reversal}};
}

json folio_payment_json(HotelModel& hotel, const FolioPayment& payment) {
  // The lookup does not test `active`, so a payment made with a method that was later switched off
  // still shows its name. An unknown method is shown by its id with type OTHER.
  const PaymentMethod* method = hotel.payment_method(payment.payment_method_id);
  return {{"id", payment.id},
          {"direction", payment.direction},
          {"status", payment.status},
          {"amount", decimal_text(payment.amount)},
          {"reference", text_or_null(payment.reference)},
          {"receivedAt", payment.received_at},
          {"paymentMethod",
           {{"id", payment.payment_method_id},
            {"name", method != nullptr ? method->name : payment.payment_method_id},
            {"type", method != nullptr ? method->type : "OTHER"}}}};
}

json checkout_summary_json(HotelModel& hotel, const Stay& stay) {
  // Starts from json::array() because a default json is null: a stay without charges must give []
  // here. The same holds for the other lists built in these functions.
  json charges = json::array();
  for (const FolioCharge& charge : stay.charges) charges.push_back(folio_charge_json(stay, charge));
  json payments = json::array();
  for (const FolioPayment& payment : stay.payments) payments.push_back(folio_payment_json(hotel, payment));
  // A copy of the plain stay object, extended here with guests and folios, so other users of
  // stay_json do not get the extra keys.
  json detail = stay_json(hotel, stay);
  const Guest* guest = hotel.guest(stay.guest_id);
  detail["guests"] = json::array();
  // A stay holds one guest id, so the list has one entry, marked primary, or none when that guest
  // is unknown.
  if (guest != nullptr) detail["guests"].push_back({{"guest", guest_json(*guest)}, {"isPrimary", true}});
  // Folio data lives on the stay itself, so the list has exactly one folio. Its status is derived,
  // not stored: IN_HOUSE gives OPEN and any other stay status gives CLOSED. The outer json::array
  // call keeps the single object wrapped in a list.
  detail["folios"] = json::array({{{"id", stay.folio_id},
                                   {"folioNumber", stay.folio_number},
                                   {"status", stay.status == "IN_HOUSE" ? "OPEN" : "CLOSED"},
                                   {"charges", charges},
                                   {"payments", payments}}});
  // The three amounts are computed from the stay's entries, so charges less payments equals the
  // balance shown here and inside the stay.
  return {{"charges", decimal_text(HotelModel::charges_of(stay))},
          {"payments", decimal_text(HotelModel::payments_of(stay))},
          {"balance", decimal_text(HotelModel::balance_of(stay))},
          {"currency", hotel.currency},
          {"stay", detail}};
}

json payment_method_json(const PaymentMethod& method) {
  return {{"id", method.id},
          {"code", method.code},
          {"name", method.name},
          {"type", method.type},
          {"requiresReference", method.requires_reference}};
}

json active_payment_methods_json(const HotelModel& hotel) {
  json methods = json::array();
  // Keeps the model's order and leaves out inactive methods, which makes this the list to choose
  // from and not a list of every method that past payments may name.
  for (const PaymentMethod& method : hotel.payment_methods) {
    if (method.active) methods.push_back(payment_method_json(method));
  }
  return methods;
}

// Needs both arguments: the staff user who opened the order is looked up through `state`, while
// the table, stay and payment methods come from `hotel`.
json pos_order_json(const CloudState& state, HotelModel& hotel, const PosOrder& order) {
  json items = json::array();
  for (const OrderLine& line : order.lines) {
    items.push_back({{"id", line.id},
                     {"menuItemId", line.menu_item_id},
                     {"itemName", line.item_name},
                     {"quantity", decimal_text(line.quantity)},
                     {"unitPrice", decimal_text(line.unit_price)},
                     {"totalAmount", decimal_text(line.total)},
                     {"notes", text_or_null(line.notes)}});
  }
  json payments = json::array();
  for (const OrderPayment& payment : order.payments) {
    const PaymentMethod* method = hotel.payment_method(payment.payment_method_id);
    payments.push_back({{"id", payment.id},
                        {"amount", decimal_text(payment.amount)},
                        {"reference", text_or_null(payment.reference)},
                        {"paymentMethod",
                         {{"id", payment.payment_method_id},
                          {"name", method != nullptr ? method->name : payment.payment_method_id},
                          {"type", method != nullptr ? method->type : "OTHER"}}}});
  }
  // Null covers two cases: the order has no table, or its table id is no longer found. The stay
  // below follows the same rule.
  json table = nullptr;
  if (order.table_id) {
    if (const DiningTable* found = hotel.table(*order.table_id)) {
      table = {{"id", found->id}, {"code", found->code}, {"name", found->name}};
    }
  }
  json stay = nullptr;
  if (order.stay_id) {
    if (const Stay* found = hotel.stay(*order.stay_id)) {
      const Guest* guest = hotel.guest(found->guest_id);
      // A shorter form than stay_json, giving the guest's names but no contact details, and
      // leaving out the folio balance.
      stay = {{"id", found->id},
              {"stayNumber", found->stay_number},
              {"room", room_ref_json(hotel, found->room_id)},
              {"primaryGuest", guest != nullptr ? json{{"firstName", guest->first_name}, {"lastName", guest->last_name}}
                                                : json(nullptr)}};
    }
  }
  return {{"id", order.id},
          {"orderNumber", order.order_number},
          {"outlet", order.outlet},
          {"orderType", order.order_type},
          {"status", order.status},
          {"clientReference", order.client_reference},
          {"total", decimal_text(order.total())},
          {"currency", hotel.currency},
          {"covers", order.covers ? json(*order.covers) : json(nullptr)},
          {"customerName", text_or_null(order.customer_name)},
          {"notes", text_or_null(order.notes)},
          {"openedAt", order.opened_at},
          {"sentAt", text_or_null(order.sent_at)},
          {"completedAt", text_or_null(order.completed_at)},
          {"voidedAt", text_or_null(order.voided_at)},
          {"voidReason", text_or_null(order.void_reason)},
          {"settlement", text_or_null(order.settlement)},
          {"openedBy", person_json(state, order.opened_by)},
          {"table", table},
          {"stay", stay},
          {"payments", payments},
          {"items", items}};
}

// approvedBy becomes null when the approver's id matches no user, while the journal number is
// wrapped in an object of its own.
json owner_house_entry_json(const CloudState& state, const OwnerHouseEntry& entry) {
  // Amounts in both written forms, as the cloud sends them: the totals as
  // decimal texts, the discount and the cost as JSON numbers.
  return {{"id", entry.id},
          {"transactionNumber", entry.transaction_number},
          {"transactionDate", entry.transaction_date},
          {"status", entry.status},
          {"type", entry.type},
          {"beneficiary", entry.beneficiary},
          {"revenueCentre", entry.revenue_centre},
          {"itemDescription", entry.item_description},
          {"standardTotal", decimal_text(entry.standard_total)},
          {"actualAmountCharged", decimal_text(entry.charged)},
          {"discountAmount", decimal_number(entry.discount)},
          {"totalCost", decimal_number(entry.cost)},
          {"recoverable", entry.recoverable},
          {"sourceType", entry.source_type},
          {"sourceLabel", text_or_null(entry.source_label)},
          {"clientReference", text_or_null(entry.client_reference)},
          {"reversalReason", text_or_null(entry.reversal_reason)},
          {"approvedBy", person_json(state, entry.approved_by_id)},
          {"financialTransaction", {{"transactionNumber", entry.journal_number}}}};
}

// Looks at the permission alone, by exact text. It does not check which hotel the user belongs to,
// so a caller that cares must compare property_id too.
bool is_owner_house_approver(const CloudUser& user) {
  return std::find(user.permissions.begin(), user.permissions.end(), "finance.owner_house.manage") !=
         user.permissions.end();
}

json owner_house_approvers_json(const CloudState& state) {
  json approvers = json::array();
  for (const CloudUser& user : state.hotel.users) {
    // Both tests are needed because the user list can hold people of other properties, whose
    // permission does not make them approvers here.
    if (user.property_id == state.model.property_id && is_owner_house_approver(user)) {
      approvers.push_back(person_json(user));
    }
  }
  return approvers;
}

}  // namespace korvane::testing
