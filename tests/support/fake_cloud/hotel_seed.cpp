// The seeded hotel: a twelve-room Lagos hotel with guests in house, arrivals
// today, a restaurant and a bar with orders in every status, the owner's
// house account with this month's and last month's postings, staff
// conversations, stock, attendance and assets. Dates are relative to today
// in the hotel so the front desk always has arrivals and departures.
#include <algorithm>

#include "support/fake_cloud/hotel_model.h"
#include "support/fake_cloud/hotel_seed.h"
#include "support/fake_cloud/sample_hotel.h"

namespace korvane::testing {

namespace {

using namespace seeded;

// Turns whole naira into hundredths: naira(45000) is 4500000. Amounts typed in this seed go
// through here, so the literals stay readable as prices.
Hundredths naira(std::int64_t whole) { return whole * 100; }
// The same scaling for quantities: units(2) is 200. A scaled quantity multiplied by a scaled price
// would be 100 times too large, so the helpers below multiply by the plain count instead.
Hundredths units(std::int64_t whole) { return whole * 100; }

// Fills rooms, guests, reservations, stays and payment methods, tied together only by id strings.
// Nothing here checks a link, so a renamed id has to be changed in each record that refers to it.
void seed_front_desk(HotelModel& hotel) {
  const HotelClock& clock = hotel.clock;
  hotel.room_types = {{"rt-standard", "Standard Room", naira(45000)},
                      {"rt-deluxe", "Deluxe King", naira(65000)},
                      {"rt-suite", "Executive Suite", naira(120000)}};
  // Derives the id, the display name and the one-character floor from the number: "201" gives
  // "room-201", "Room 201" and "2". A four-digit number would still yield one character.
  const auto room = [](std::string number, std::string type, std::string status, int capacity) {
    return Room{"room-" + number, number, "Room " + number, number.substr(0, 1), capacity, std::move(type),
                std::move(status)};
  };
  // Statuses are plain data, not worked out from the stays. Three rooms are OCCUPIED and three
  // stays below are IN_HOUSE, so a change to one side needs the matching change on the other.
  hotel.rooms = {room("101", "rt-standard", "AVAILABLE", 2),   room("102", "rt-standard", "OCCUPIED", 2),
                 room("103", "rt-standard", "RESERVED", 2),    room("104", "rt-standard", "DIRTY", 2),
                 room("201", "rt-deluxe", "OCCUPIED", 2),      room("202", "rt-deluxe", "AVAILABLE", 2),
                 room("203", "rt-deluxe", "CLEANING", 2),      room("204", "rt-deluxe", "OCCUPIED", 3),
                 room("301", "rt-suite", "AVAILABLE", 4),      room("302", "rt-suite", "INSPECTION", 4),
                 room("303", "rt-deluxe", "MAINTENANCE", 2),   room("304", "rt-standard", "OUT_OF_ORDER", 2)};

  // Both identifiers come from n: guest 6 is "guest-6" with number "G-1006". Reservations and
  // stays refer to the first form. Optional particulars go in the map, so a guest without an email
  // simply has no such key.
  const auto guest = [](int n, std::string first, std::string last, std::map<std::string, std::string> details) {
    return Guest{"guest-" + std::to_string(n), "G-" + std::to_string(1000 + n), std::move(first), std::move(last),
                 std::move(details)};
  };
  hotel.guests = {
      guest(1, "Adaeze", "Obi", {{"phone", "+2348031234501"}, {"email", "adaeze.obi@example.ng"}}),
      guest(2, "Emeka", "Nwankwo", {{"phone", "+2348031234502"}}),
      guest(3, "Fatima", "Bello", {{"phone", "+2348031234503"}, {"nationality", "Nigerian"}}),
      guest(4, "Kwame", "Mensah", {{"phone", "+233201234504"}, {"country", "Ghana"}}),
      guest(5, "Ifeoma", "Chukwu",
            {{"phone", "+2348031234505"}, {"identificationType", "NATIONAL_ID"}, {"identificationNumber", "NIN-5521"}}),
      guest(6, "Oluwaseun", "Adebayo",
            {{"phone", "+2348031234506"},
             {"email", "seun.adebayo@example.ng"},
             {"identificationType", "PASSPORT"},
             {"identificationNumber", "A07123456"},
             {"address", "12 Awolowo Road"},
             {"city", "Lagos"},
             {"country", "Nigeria"}}),
      guest(7, "Grace", "Eze", {{"phone", "+2348031234507"}}),
      guest(8, "Samuel", "Okonkwo", {{"phone", "+2348031234508"}, {"notes", "Prefers a quiet room."}}),
      guest(9, "Aisha", "Danjuma", {{"phone", "+2348031234509"}}),
      guest(10, "Chinedu", "Ibe", {{"phone", "+2348031234510"}}),
  };

  // Day arguments are offsets from today: arrival is at 14:00, departure at 12:00. The last
  // timestamp lies seven days before arrival, so even the furthest arrival here, day 5, gives one
  // two days in the past.
  const auto reservation = [&](std::string id, std::string code, std::string status, int arrive, int depart,
                               std::string guest_id, std::string room_id, Hundredths rate, int adults) {
    return Reservation{std::move(id), std::move(code), std::move(status),
                       clock.time_text(arrive, 14), clock.time_text(depart, 12), std::move(guest_id),
                       {{std::move(room_id), adults, 0, rate}}, 0, std::nullopt, std::nullopt, std::nullopt,
                       "FRONT_DESK", clock.time_text(arrive - 7, 10)};
  };
  hotel.reservations = {
      reservation(kArrivalReservation, "HV-240101", "CONFIRMED", 0, 2, "guest-1", kArrivalRoom, naira(45000), 2),
      reservation(kSecondArrival, "HV-240102", "CONFIRMED", 0, 1, "guest-2", kSecondFreeRoom, naira(65000), 1),
      reservation("res-3", "HV-240103", "CONFIRMED", 1, 4, "guest-3", "room-301", naira(120000), 2),
      reservation(kPendingReservation, "HV-240104", "PENDING", 3, 5, "guest-4", kFreeRoom, naira(45000), 2),
      reservation("res-5", "HV-240095", "CHECKED_IN", -2, 0, "guest-5", kDueOutRoom, naira(45000), 1),
      reservation("res-6", "HV-240096", "CHECKED_IN", -1, 2, kFolioGuest, kFolioRoom, naira(65000), 2),
      reservation("res-7", "HV-240097", "CHECKED_IN", -3, 1, "guest-7", "room-204", naira(65000), 3),
      reservation("res-8", "HV-240090", "CHECKED_OUT", -3, -1, "guest-8", kDirtyRoom, naira(45000), 1),
      reservation("res-9", "HV-240105", "HOLD", 5, 7, "guest-9", kSecondFreeRoom, naira(65000), 2),
  };
  // Addresses the first reservation by position, so inserting another one ahead of it would move
  // the deposit and the request to the wrong booking.
  hotel.reservations[0].deposit_required = naira(20000);
  hotel.reservations[0].special_requests = "Late arrival, around 9 pm.";
  // Equals the highest reservation code above, HV-240105, which is not the one with the latest
  // arrival. A higher seeded code needs this raised as well.
  hotel.counters["RESERVATION"] = 240105;

  // Builds a stay without charges or payments; the callers add those. The folio id and number
  // reuse what follows the "S-" prefix, so "S-1002" gives "folio-1002" and "F-1002". They read
  // record.stay_number because number has already been moved from. Check-in is set at 15:10 on the
  // arrival day.
  const auto stay = [&](std::string id, std::string number, std::string status, std::string reservation_id,
                        std::string guest_id, std::string room_id, int arrive, int depart) {
    Stay record;
    record.id = std::move(id);
    record.stay_number = std::move(number);
    record.status = std::move(status);
    record.reservation_id = std::move(reservation_id);
    record.guest_id = std::move(guest_id);
    record.room_id = std::move(room_id);
    record.scheduled_arrival = clock.time_text(arrive, 14);
    record.scheduled_departure = clock.time_text(depart, 12);
    record.checked_in_at = clock.time_text(arrive, 15, 10);
    record.folio_id = "folio-" + record.stay_number.substr(2);
    record.folio_number = "F-" + record.stay_number.substr(2);
    return record;
  };
  // Makes one charge for the whole stay rather than one per night. The quantity is stored in
  // hundredths, but the total multiplies the rate by the plain night count: 45000 naira for 2
  // nights is 90000. The 15:12 posting falls just after the 15:10 check-in.
  const auto room_nights = [&](const std::string& id, Hundredths rate, int nights, int day) {
    return FolioCharge{id, "ROOM", "Room charge · " + std::to_string(nights) + " night" + (nights == 1 ? "" : "s"),
                       units(nights), rate, rate * nights, clock.time_text(day, 15, 12), std::nullopt};
  };

  // Leaves today with nothing owing: two nights at 45000 make 90000 naira, paid in full in cash.
  // The day offsets repeat those of res-5, and the other stays likewise repeat their reservations'
  // offsets.
  Stay due_out = stay(kDueOutStay, "S-1001", "IN_HOUSE", "res-5", "guest-5", kDueOutRoom, -2, 0);
  due_out.charges = {room_nights("chg-1001-1", naira(45000), 2, -2)};
  due_out.payments = {{"pay-1001-1", kCash, naira(90000), std::nullopt, clock.time_text(-2, 15, 20)}};

  // The one stay with a balance. Charges are 195000 + 8500 + 6500 - 6500 = 203500 naira and
  // payments are 142000, which leaves 61500 owing. Any change to a charge or payment here shifts
  // that figure.
  Stay folio = stay(kFolioStay, "S-1002", "IN_HOUSE", "res-6", kFolioGuest, kFolioRoom, -1, 2);
  folio.charges = {
      room_nights("chg-1002-1", naira(65000), 3, -1),
      {"chg-1002-2", "FOOD", "Restaurant order R-0998", units(1), naira(8500), naira(8500), clock.time_text(-1, 20, 5),
       std::nullopt},
      {"chg-1002-3", "SERVICE", "Laundry", units(1), naira(6500), naira(6500), clock.time_text(0, 8, 30), std::nullopt},
      {"chg-1002-4", "SERVICE", "Reversal: Laundry posted twice", units(1), -naira(6500), -naira(6500),
       clock.time_text(0, 8, 45), std::string("chg-1002-3")},
  };
  folio.payments = {
      {"pay-1002-1", kCard, naira(100000), std::string("POS-778812"), clock.time_text(-1, 15, 20)},
      {"pay-1002-2", kTransfer, naira(42000), std::string("TRF-20931"), clock.time_text(0, 9, 0)},
  };

  // Four nights at 65000 make 260000 naira, settled by one card payment, so this guest is in house
  // with no balance and a departure still ahead.
  Stay quiet = stay(kQuietStay, "S-1003", "IN_HOUSE", "res-7", "guest-7", "room-204", -3, 1);
  quiet.charges = {room_nights("chg-1003-1", naira(65000), 4, -3)};
  quiet.payments = {{"pay-1003-1", kCard, naira(260000), std::string("POS-771020"), clock.time_text(-3, 15, 30)}};

  // The payment at 11:35 comes before the checkout at 11:40, so the folio is already at zero when
  // the guest leaves: two nights at 45000 against 90000 naira.
  Stay gone = stay(kCheckedOutStay, "S-0999", "CHECKED_OUT", "res-8", "guest-8", kDirtyRoom, -3, -1);
  gone.checked_out_at = clock.time_text(-1, 11, 40);
  gone.charges = {room_nights("chg-0999-1", naira(45000), 2, -3)};
  gone.payments = {{"pay-0999-1", kCash, naira(90000), std::nullopt, clock.time_text(-1, 11, 35)}};

  hotel.stays = {due_out, folio, quiet, gone};
  // The highest stay number in use, S-1003. The last stay in the list is S-0999, so the counter
  // must not be taken from list order.
  hotel.counters["STAY"] = 1003;

  // The last flag is false only for the cheque, which gives an inactive method to choose. The flag
  // before it is true for card, transfer and cheque; the seeded card and transfer payments carry a
  // reference, and the cash ones carry none.
  hotel.payment_methods = {
      {kCash, "CASH", "Cash", "CASH", false, true},
      {kCard, "CARD", "POS card terminal", "CARD", true, true},
      {kTransfer, "TRANSFER", "Bank transfer", "BANK_TRANSFER", true, true},
      {kCreditAccount, "CITY_LEDGER", "City ledger (credit account)", "CREDIT_ACCOUNT", false, true},
      {kInactiveMethod, "CHEQUE", "Cheque", "OTHER", true, false},
  };
}

// Builds the menu, then the tables, then the orders. The menu has to come first because each order
// line looks up its item's name and price in it.
void seed_point_of_sale(HotelModel& hotel) {
  const HotelClock& clock = hotel.clock;
  // Keeps "no stock figure" apart from "none left". Without the argument the item is untracked
  // with quantity 0; with 0 it is tracked and sold out, as the chocolate cake is. The test is on
  // presence, so a zero is not mistaken for absence.
  const auto item = [](std::string id, std::string name, std::string description, std::int64_t price,
                       std::string charge_type, std::optional<std::int64_t> stock = std::nullopt) {
    return MenuItem{std::move(id), std::move(name), std::move(description), naira(price), stock.has_value(),
                    stock ? units(*stock) : 0, std::move(charge_type)};
  };
  hotel.menu = {
      {"cat-mains", "RESTAURANT", "Mains",
       {item(kJollof, "Jollof rice with chicken", "Smoky party jollof, grilled chicken, plantain", 6500, "FOOD"),
        item("item-1", "Pounded yam and egusi", "With assorted meat", 7500, "FOOD"),
        item("item-2", "Seafood okra", "Prawns, fish and periwinkle", 9500, "FOOD"),
        item("item-3", "Grilled chicken", "Half chicken, pepper sauce", 8000, "FOOD")}},
      {"cat-starters", "RESTAURANT", "Starters and soups",
       {item("item-4", "Goat meat pepper soup", "", 4500, "FOOD"),
        item("item-5", "Suya platter", "Beef suya, onions, yaji", 5000, "FOOD"),
        item("item-6", "Fried plantain (dodo)", "", 2000, "FOOD")}},
      {"cat-light", "RESTAURANT", "Light meals",
       {item("item-7", "Club sandwich", "With fries", 5500, "FOOD"),
        item("item-8", "Chicken shawarma", "", 4500, "FOOD"),
        item(kTilapia, "Grilled tilapia (whole)", "Today's catch", 12000, "FOOD", 6)}},
      {"cat-desserts", "RESTAURANT", "Desserts",
       {item("item-16", "Fruit salad", "", 2500, "FOOD"),
        item(kCake, "Chocolate cake slice", "", 3000, "FOOD", 0)}},
      {"cat-beer", "BAR", "Beer",
       {item(kStarLager, "Star lager (60 cl)", "", 1500, "BEVERAGE", 48),
        item("item-11", "Guinness Foreign Extra", "", 1800, "BEVERAGE", 24)}},
      {"cat-cocktails", "BAR", "Cocktails and mocktails",
       {item(kChapman, "Chapman", "House mocktail", 3000, "BEVERAGE"),
        item("item-13", "Zobo mojito", "", 3500, "BEVERAGE")}},
      {"cat-wine", "BAR", "Wine and spirits",
       {item("item-14", "House red (glass)", "", 4000, "BEVERAGE", 12),
        item(kHennessy, "Hennessy VS (shot)", "", 5000, "BEVERAGE", 0)}},
      {"cat-hot", "BAR", "Hot drinks",
       {item("espresso", "Espresso", "", 1500, "BEVERAGE"), item("item-18", "Cappuccino", "", 2200, "BEVERAGE")}},
  };

  // T1 to T6 stand in the main hall and T7 to T10 on the terrace. Every third table, T3, T6 and
  // T9, gets 6 in its last field and the rest get 4. The ids are the ones the orders below use.
  for (int n = 1; n <= 10; ++n) {
    hotel.tables.push_back({"T" + std::to_string(n), "RESTAURANT", "T" + std::to_string(n),
                            "Table " + std::to_string(n), n <= 6 ? "Main hall" : "Terrace", n % 3 == 0 ? 6 : 4});
  }
  for (int n = 1; n <= 5; ++n) {
    hotel.tables.push_back({"B" + std::to_string(n), "BAR", "B" + std::to_string(n), "Lounge " + std::to_string(n),
                            "Lounge", 2});
  }

  // Copies the item's name and price into the line, so the amount is fixed when the order is
  // seeded. The lookup result is used without a check, so an id that is not on the menu must never
  // be passed. Two Star lagers at 1500 give a total of 3000 naira.
  const auto line = [&](const std::string& item_id, std::int64_t quantity, std::optional<std::string> notes = {}) {
    const MenuItem* found = hotel.menu_item(item_id);
    return OrderLine{new_record_id(), item_id, found->name, units(quantity), found->price,
                     found->price * quantity, std::move(notes)};
  };
  // Builds the parts common to every order. Payments, settlement, stay and closing times are left
  // for the caller, since they depend on the status. The client reference is derived from the
  // order number, as in "SEED-R-1001", so distinct numbers give distinct references.
  const auto order = [&](const char* id, std::string number, std::string outlet, std::string type,
                         std::string status, std::optional<std::string> table, int day, int hour, int minute,
                         std::vector<OrderLine> lines, const char* opened_by) {
    PosOrder record;
    record.id = id;
    record.order_number = std::move(number);
    record.outlet = std::move(outlet);
    record.order_type = std::move(type);
    record.status = std::move(status);
    record.client_reference = "SEED-" + record.order_number;
    record.table_id = std::move(table);
    record.lines = std::move(lines);
    record.opened_at = clock.time_text(day, hour, minute);
    // Only an OPEN order lacks a sent time, so even the voided order has one: opened 6:50, sent
    // 6:52, voided 6:55. The two minutes are added without a carry into the hour; the latest
    // opening minute used below is 55.
    if (record.status != "OPEN") record.sent_at = clock.time_text(day, hour, minute + 2);
    record.opened_by = opened_by;
    return record;
  };

  PosOrder held = order(kHeldOrder, "R-1001", "RESTAURANT", "DINE_IN", "OPEN", "T2", 0, 7, 40,
                        {line(kJollof, 2)}, kWaiterId);
  held.covers = 2;
  PosOrder sent = order(kSentOrder, "R-1002", "RESTAURANT", "DINE_IN", "SENT", "T3", 0, 8, 5,
                        {line("item-5", 1), line("item-6", 2, "Extra crispy")}, kWaiterId);
  PosOrder preparing = order(kPreparingOrder, "R-1003", "RESTAURANT", "DINE_IN", "PREPARING", "T5", 0, 7, 55,
                             {line("item-1", 1), line("item-4", 1)}, kWaiterId);
  PosOrder ready = order(kReadyOrder, "R-1004", "RESTAURANT", "ROOM_SERVICE", "READY", std::nullopt, 0, 7, 30,
                         {line("item-7", 1)}, kCashierId);
  // A room service order has no table and is tied to a stay instead. This one is READY and not yet
  // settled, so it has no matching charge on the folio.
  ready.stay_id = kFolioStay;
  ready.notes = "No onions, please.";
  PosOrder served = order(kServedOrder, "R-1005", "RESTAURANT", "DINE_IN", "SERVED", "T1", 0, 7, 10,
                          {line("item-2", 2), line("item-6", 1)}, kWaiterId);
  PosOrder completed = order(kCompletedOrder, "R-1006", "RESTAURANT", "DINE_IN", "COMPLETED", "T4", 0, 6, 45,
                             {line("item-3", 1), line("item-8", 1)}, kWaiterId);
  // The payment equals the lines: grilled chicken at 8000 plus shawarma at 4500 is 12500 naira.
  // Changing either menu price breaks the match.
  completed.payments = {{new_record_id(), kCash, naira(12500), std::nullopt}};
  completed.completed_at = clock.time_text(0, 7, 20);
  completed.settlement = "DIRECT";
  PosOrder voided = order(kVoidedOrder, "R-1007", "RESTAURANT", "TAKEAWAY", "VOIDED", std::nullopt, 0, 6, 50,
                          {line("item-16", 1)}, kCashierId);
  voided.voided_at = clock.time_text(0, 6, 55);
  voided.void_reason = "Keyed in twice";
  // The other half of charge chg-1002-2 on the folio. Pepper soup at 4500 and two plantains at
  // 2000 make the 8500 naira posted there, and both carry yesterday at 20:05. It is settled to the
  // room, so it has no payment of its own.
  PosOrder yesterday = order(kYesterdayOrder, "R-0998", "RESTAURANT", "ROOM_SERVICE", "COMPLETED", std::nullopt, -1,
                             19, 40, {line("item-4", 1), line("item-6", 2)}, kCashierId);
  yesterday.stay_id = kFolioStay;
  yesterday.completed_at = clock.time_text(-1, 20, 5);
  yesterday.settlement = "ROOM";

  PosOrder bar_sent = order(kBarSentOrder, "B-2001", "BAR", "DINE_IN", "SENT", "B1", 0, 8, 10,
                            {line(kStarLager, 2), line(kChapman, 1)}, kBartenderId);
  PosOrder bar_served = order(kBarServedOrder, "B-2002", "BAR", "DINE_IN", "SERVED", "B2", 0, 7, 45,
                              {line("item-11", 2), line("item-13", 1)}, kBartenderId);
  PosOrder bar_completed = order(kBarCompletedOrder, "B-2003", "BAR", "TAKEAWAY", "COMPLETED", std::nullopt, 0, 7,
                                 0, {line("espresso", 2)}, kBartenderId);
  // Two espressos at 1500 make the 3000 naira paid by card.
  bar_completed.payments = {{new_record_id(), kCard, naira(3000), std::string("POS-780001")}};
  bar_completed.completed_at = clock.time_text(0, 7, 5);
  bar_completed.settlement = "DIRECT";
  PosOrder bar_preparing = order(kBarPreparingOrder, "B-2004", "BAR", "TAKEAWAY", "PREPARING", std::nullopt, 0, 8,
                                 0, {line("item-18", 1)}, kBartenderId);
  bar_preparing.customer_name = "Mr. Ade";

  hotel.orders = {held,     sent,     preparing,     ready,         served,       completed, voided,
                  yesterday, bar_sent, bar_served, bar_completed, bar_preparing};
  // Each outlet counts separately. The values are the highest numbers seeded, R-1007 and B-2004;
  // yesterday's R-0998 lies below the range.
  hotel.counters["ORDER_RESTAURANT"] = 1007;
  hotel.counters["ORDER_BAR"] = 2004;
}

// Seeds the owner's account with two entries from last month and five from this month. The dates
// are worked out from today, so that split holds on whichever day the tests run.
void seed_owner_house(HotelModel& hotel) {
  const HotelClock& clock = hotel.clock;
  const auto today = clock.today();
  const std::chrono::year_month_day date(today);
  const std::chrono::sys_days first_of_month{date.year() / date.month() / std::chrono::day(1)};
  // A day of this month at most `back` days ago (never in the previous month).
  const auto this_month = [&](int back) { return day_text(std::max(first_of_month, today - std::chrono::days(back))); };
  // The day before the 1st always lies in the previous month, so in January this gives December of
  // the year before. The day must exist in every month; 12 and 20 do, while 30 would fail in
  // February.
  const auto last_month = [&](int day) {
    const auto previous = std::chrono::year_month_day(first_of_month - std::chrono::days(1));
    return day_text(std::chrono::sys_days{previous.year() / previous.month() / std::chrono::day(day)});
  };
  hotel.settlement_accounts = {{kCashAccount, "1000", "Main cash office"},
                               {kBankAccount, "1010", "Zenith Bank current account"}};
  // Takes whole naira and derives the discount as standard minus charged, so the three amounts
  // cannot disagree. The journal number keeps the digits after "OH-": "OH-000101" gives
  // "JV-000101". The status is not set here, so entries keep the record's default unless the
  // caller changes it.
  const auto entry = [](const char* id, std::string number, std::string day, std::string type,
                        std::string beneficiary, std::string centre, std::string description, std::int64_t standard,
                        std::int64_t charged, std::int64_t cost, bool recoverable, std::string source,
                        std::optional<std::string> label, const char* approver) {
    OwnerHouseEntry record;
    record.id = id;
    record.transaction_number = std::move(number);
    record.transaction_date = std::move(day);
    record.type = std::move(type);
    record.beneficiary = std::move(beneficiary);
    record.revenue_centre = std::move(centre);
    record.item_description = std::move(description);
    record.standard_total = naira(standard);
    record.charged = naira(charged);
    record.discount = naira(standard) - naira(charged);
    record.cost = naira(cost);
    record.recoverable = recoverable;
    record.source_type = std::move(source);
    record.source_label = std::move(label);
    record.approved_by_id = approver;
    record.journal_number = "JV-" + record.transaction_number.substr(3);
    return record;
  };
  OwnerHouseEntry purchase =
      entry(kOwnerPurchase, "OH-000101", this_month(6), "OWNER_CREDIT_PURCHASE", "Chief Adewale (Owner)", "ROOMS",
            "Executive Suite, 2 nights", 240000, 240000, 60000, true, "ROOM_FOLIO",
            std::string("Stay S-0987 · Room 301"), kFinanceId);
  // Nothing is charged, so the whole 18500 naira becomes discount while the cost of 7400 is still
  // recorded. It is also marked as not recoverable.
  OwnerHouseEntry complimentary =
      entry("9b2d1e63-4f5a-4c6b-8d7e-1f2a3b4c5d02", "OH-000102", this_month(4), "OWNER_COMPLIMENTARY_GUEST",
            "Guest of the MD", "RESTAURANT", "Dinner for two", 18500, 0, 7400, false, "POS_ORDER",
            std::string("Restaurant order R-0990"), kManagerId);
  OwnerHouseEntry personal =
      entry("9b2d1e63-4f5a-4c6b-8d7e-1f2a3b4c5d03", "OH-000103", this_month(3), "OWNER_PERSONAL_CONSUMPTION",
            "Chief Adewale (Owner)", "BAR", "Drinks", 12000, 12000, 4800, true, "POS_ORDER",
            std::string("Bar order B-1990"), kFinanceId);
  OwnerHouseEntry reversed =
      entry(kOwnerReversed, "OH-000104", this_month(2), "OWNER_BUSINESS_ENTERTAINMENT", "Visiting partners", "BAR",
            "Business drinks", 30000, 30000, 12000, false, "POS_ORDER", std::nullopt, kManagerId);
  // Reversing changes only the status and the reason. The 30000 naira stays in the charged amount,
  // so code that totals entries has to look at the status to leave it out.
  reversed.status = "REVERSED";
  reversed.reversal_reason = "Posted to the wrong account";
  // A settlement stores its 100000 naira as a positive charged amount, just as a purchase does.
  // Only the type tells money received from money owed, so a plain sum over all entries would add
  // the two.
  OwnerHouseEntry settlement = entry(kOwnerSettlement, "OH-000105", this_month(1), "OWNER_SETTLEMENT", "Owner/MD",
                                     "FINANCE", "Settlement received", 100000, 100000, 0, true, "SETTLEMENT",
                                     std::string("Settlement TRF-881020"), kFinanceId);
  settlement.payment_account_id = kBankAccount;
  settlement.settlement_reference = "TRF-881020";
  settlement.purpose = "Owner House Account settlement";
  OwnerHouseEntry earlier = entry("9b2d1e63-4f5a-4c6b-8d7e-1f2a3b4c5d06", "OH-000095", last_month(12),
                                  "OWNER_CREDIT_PURCHASE", "Chief Adewale (Owner)", "ROOMS", "Deluxe King, 2 nights",
                                  150000, 150000, 40000, true, "ROOM_FOLIO", std::string("Stay S-0950 · Room 202"),
                                  kFinanceId);
  OwnerHouseEntry earlier_settlement =
      entry("9b2d1e63-4f5a-4c6b-8d7e-1f2a3b4c5d07", "OH-000096", last_month(20), "OWNER_SETTLEMENT", "Owner/MD",
            "FINANCE", "Settlement received", 50000, 50000, 0, true, "SETTLEMENT",
            std::string("Settlement CASH-0412"), kManagerId);
  earlier_settlement.payment_account_id = kCashAccount;
  // Listed from oldest to newest, which is also number order. That order still tells entries apart
  // when early in the month several of them fall on the same date.
  hotel.owner_house = {earlier, earlier_settlement, purchase, complimentary, personal, reversed, settlement};
  hotel.counters["OWNER_HOUSE"] = 105;
}

// The texts echo facts seeded elsewhere: two arrivals today, six portions of tilapia on the menu,
// and the late arrival around 9 pm requested on the first reservation. Change them together.
void seed_messages(HotelModel& hotel) {
  const HotelClock& clock = hotel.clock;
  const auto message = [&](const char* sender, std::string body, int hour, int minute) {
    return StaffMessage{new_record_id(), sender, std::move(body), clock.time_text(0, hour, minute), new_record_id()};
  };
  Conversation direct{kDirectConversation, "DIRECT", std::nullopt, {kManagerId, kFrontDeskId}, {}, {}};
  direct.messages = {message(kFrontDeskId, "The guest in 103 asked for a late arrival, around 9 pm.", 7, 5),
                     message(kManagerId, "Fine. Hold the room and note it on the reservation.", 7, 12),
                     message(kFrontDeskId, "Done. Room 201 also asked for an airport pickup tomorrow.", 7, 40)};
  // The marks count messages from the start, so 3 covers the whole conversation. The manager's 1
  // stops after the first message, leaving the front desk's last reply beyond it.
  direct.read_upto = {{kFrontDeskId, 3}, {kManagerId, 1}};
  Conversation group{kGroupConversation, "GROUP", std::string("Morning briefing"),
                     {kManagerId, kFrontDeskId, kBartenderId, kKitchenId, kWaiterId}, {}, {}};
  group.messages = {message(kManagerId, "Two arrivals today and a full restaurant at lunch.\nPlease be on time.", 6, 30),
                    message(kKitchenId, "Tilapia is limited to six portions today.", 6, 45)};
  // The bartender and the waiter are members without any mark, a different case from the front
  // desk, which has got as far as the first of the two messages.
  group.read_upto = {{kManagerId, 2}, {kKitchenId, 2}, {kFrontDeskId, 1}};
  // A conversation with members but no messages or marks, for the case where there is no last
  // message to show.
  Conversation empty{kEmptyConversation, "DIRECT", std::nullopt, {kManagerId, kCashierId}, {}, {}};
  hotel.conversations = {direct, group, empty};
}

// Products are filled before balances because the balances take their ids from the product list.
// Departments are referred to by id from both employees and assets.
void seed_operations(HotelModel& hotel) {
  const HotelClock& clock = hotel.clock;
  hotel.departments = {{"dep-fo", "FO", "Front office"},
                       {"dep-fb", "FB", "Food and beverage"},
                       {"dep-hk", "HK", "Housekeeping"},
                       {"dep-eng", "ENG", "Engineering"},
                       {"dep-fin", "FIN", "Finance"}};
  hotel.stores = {{kMainStore, "MS", "Main store"}, {"store-2", "BS", "Bar store"}};
  hotel.products = {{"prod-0", "Rice (50 kg bag)", "RICE-50", units(5), "bag", "Bag"},
                    {"prod-1", "Vegetable oil (25 l)", "OIL-25", units(4), "", "Jerrycan"},
                    {"prod-2", "Tomato paste (tin)", "TOM-400", units(24), "tin", "Tin"},
                    {"prod-3", "Chicken (whole)", "CHK-WH", units(20), "kg", "Kilogram"},
                    {"prod-4", "Star lager (crate)", "STAR-CR", units(6), "cr", "Crate"},
                    {"prod-5", "Bath towels", "TWL-BATH", units(40), "pc", "Piece"},
                    {"prod-6", "Toilet rolls (pack)", "TR-PACK", units(10), "pk", "Pack"},
                    {"prod-7", "Chlorine bleach (5 l)", "BLEACH-5", units(6), "", "Jerrycan"}};
  const std::string stamp = clock.time_text(0, 6, 0);
  // Runs parallel to the products: the third value, 200, belongs to prod-2, the tomato paste. The
  // loop is bounded by the product list, so a new product needs a value here or the read goes past
  // the end.
  const std::int64_t main_store[] = {60, 45, 200, 150, 80, 240, 120, 50};
  for (std::size_t i = 0; i < hotel.products.size(); ++i) {
    hotel.balances.push_back({kMainStore, hotel.products[i].id, units(main_store[i]), stamp});
  }
  // Four crates against the product's level of 6, while the main store holds 80 of the same
  // product. The level is set per product, so only this store falls under it.
  hotel.balances.push_back({"store-2", "prod-4", units(4), stamp});  // at or below its reorder level
  hotel.balances.push_back({"store-2", "prod-6", units(12), stamp});
  // History only: balances are set directly above and not computed from these. The bar store
  // received 10 crates two days ago yet holds 4, with no movement seeded for the difference.
  hotel.movements = {{"mov-1", kMainStore, "prod-2", "STOCK_OUT", units(6), std::nullopt,
                      std::string("DESKTOP_OPERATION"), std::string("DESKTOP-SEED-1"), clock.time_text(-1, 10, 0)},
                     {"mov-2", "store-2", "prod-4", "PURCHASE_RECEIPT", units(10), std::nullopt,
                      std::string("PURCHASE_ORDER"), std::string("PO-0312"), clock.time_text(-2, 11, 0)}};

  hotel.employees = {{"emp-1", "EMP-001", "Marta", "Silva", "General manager", "ACTIVE", "dep-fo"},
                     {"emp-2", "EMP-002", "Joana", "Santos", "Front desk agent", "ACTIVE", "dep-fo"},
                     {"emp-3", "EMP-003", "Chidi", "Okafor", "Restaurant waiter", "ACTIVE", "dep-fb"},
                     {"emp-4", "EMP-004", "Rui", "Costa", "Bartender", "ACTIVE", "dep-fb"},
                     {"emp-5", "EMP-005", "Bola", "Adeyemi", "Cook", "ACTIVE", "dep-fb"},
                     {"emp-6", "EMP-006", "Amaka", "Nwosu", "Room attendant", "ACTIVE", "dep-hk"},
                     {"emp-7", "EMP-007", "Yusuf", "Garba", "Maintenance technician", "ACTIVE", "dep-eng"},
                     {"emp-8", "EMP-008", "Ngozi", "Eze", "Finance controller", "ACTIVE", "dep-fin"}};
  // Covers each shape a row can take: in without out today, both times yesterday, and no times for
  // leave or absence. Four employees have no row for today at all, which differs from being marked
  // ABSENT.
  hotel.attendance = {
      {"att-1", "emp-1", clock.date_text(0), "PRESENT", clock.time_text(0, 7, 55), std::nullopt},
      {"att-2", "emp-2", clock.date_text(0), "PRESENT", clock.time_text(0, 6, 58), std::nullopt},
      {"att-3", "emp-3", clock.date_text(0), "LATE", clock.time_text(0, 7, 25), std::nullopt},
      {"att-4", "emp-6", clock.date_text(0), "ON_LEAVE", std::nullopt, std::nullopt},
      {"att-5", "emp-1", clock.date_text(-1), "PRESENT", clock.time_text(-1, 7, 50), clock.time_text(-1, 18, 5)},
      {"att-6", "emp-4", clock.date_text(-1), "ABSENT", std::nullopt, std::nullopt}};

  const auto asset = [](int n, std::string name, std::string type, std::string category, std::string status,
                        std::string condition, std::string location, std::string department) {
    // The asset form takes codes of 8 characters or more.
    std::string qr_code = std::to_string(n);
    // Pads to four digits, so 1 becomes "0001" and the code "ASSET-0001" has 10 characters. The
    // min keeps the unsigned subtraction from wrapping once the number has more than four digits;
    // it is then left as it is.
    qr_code.insert(0, 4 - std::min<std::size_t>(4, qr_code.size()), '0');
    return Asset{"asset-" + std::to_string(n), "AST-" + std::to_string(1000 + n), "ASSET-" + qr_code,
                 std::move(name), std::move(type), std::move(category), std::move(status), std::move(condition),
                 std::move(location), "ON_PREMISES", std::nullopt, std::move(department)};
  };
  hotel.assets = {asset(1, "Front desk PC", "IT_EQUIPMENT", "RETAIN", "IN_USE", "GOOD", "Reception", "dep-fo"),
                  asset(2, "Receipt printer", "IT_EQUIPMENT", "RETAIN", "IN_USE", "GOOD", "Reception", "dep-fo"),
                  asset(3, "Industrial blender", "KITCHEN_EQUIPMENT", "RETAIN", "IN_USE", "GOOD", "Kitchen", "dep-fb"),
                  asset(4, "Chest freezer", "KITCHEN_EQUIPMENT", "REPAIR", "UNDER_REPAIR", "POOR", "Kitchen",
                        "dep-fb"),
                  asset(5, "Bar fridge", "KITCHEN_EQUIPMENT", "RETAIN", "IN_USE", "FAIR", "Bar", "dep-fb"),
                  asset(6, "Vacuum cleaner", "CLEANING_EQUIPMENT", "RETAIN", "IN_USE", "GOOD", "Housekeeping store",
                        "dep-hk"),
                  asset(7, "Floor polisher", "CLEANING_EQUIPMENT", "DISMISS", "IN_USE", "POOR", "Housekeeping store",
                        "dep-hk"),
                  asset(8, "Generator (60 kVA)", "MACHINERY", "RETAIN", "IN_USE", "GOOD", "Plant room", "dep-eng"),
                  asset(9, "Pressure washer", "MACHINERY", "RETAIN", "IN_USE", "GOOD", "Plant room", "dep-eng"),
                  asset(10, "Office laptop", "IT_EQUIPMENT", "RETAIN", "IN_USE", "GOOD", "Finance office", "dep-fin"),
                  asset(11, "Air conditioner (room 303)", "MACHINERY", "REPAIR", "UNDER_REPAIR", "POOR",
                        "Workshop (off site)", "dep-eng"),
                  asset(12, "Old minibar units", "FURNITURE", "DISMISS", "IN_STORE", "POOR", "Back store", "dep-hk")};
  // Position 10 is asset 11, the air conditioner at the off-site workshop. The helper puts every
  // asset on the premises, so this one is changed afterwards, and inserting an asset before it
  // would mark the wrong one.
  hotel.assets[10].movement_status = "OFF_PREMISES";
  hotel.assets[10].movement_purpose = "REPAIR";
}

}  // namespace

// Starts from an empty model and returns it by value, so each call gives an independent hotel. The
// clock must be set before the seed functions run, because each of them reads it for its dates.
// Tables and balances are appended rather than assigned, so seeding the same model twice would
// duplicate them.
HotelModel seed_hotel_model(const std::string& property_id, const std::string& property_name,
                            const std::string& currency, HotelClock clock) {
  HotelModel hotel;
  hotel.clock = clock;
  hotel.property_id = property_id;
  hotel.property_name = property_name;
  hotel.currency = currency;
  seed_front_desk(hotel);
  seed_point_of_sale(hotel);
  seed_owner_house(hotel);
  seed_messages(hotel);
  seed_operations(hotel);
  return hotel;
}

}  // namespace korvane::testing
