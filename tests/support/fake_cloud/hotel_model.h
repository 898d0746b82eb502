#pragma once
// The fake cloud's one hotel: every route reads and writes these records
// (under CloudState::mutex), so a check-in shows in the rooms list, an order
// sent from the bar shows on the bar's production board, and a settlement
// lowers the owner's balance on the next statement. Amounts and stock are
// hundredths (hotel_money.h); times are ISO 8601 UTC texts.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_cloud/hotel_clock.h"
#include "support/fake_cloud/hotel_money.h"

namespace korvane::testing {

// --- front desk -------------------------------------------------------------------

struct RoomType {
  std::string id;
  std::string name;
  Hundredths base_rate = 0;
};

struct Room {
  std::string id;
  std::string number;
  std::string name;
  std::string floor;
  int capacity = 2;
  std::string room_type_id;
  // AVAILABLE, RESERVED, OCCUPIED, DIRTY, CLEANING, INSPECTION, MAINTENANCE, OUT_OF_ORDER
  std::string status = "AVAILABLE";
};

struct Guest {
  std::string id;
  std::string guest_number;
  std::string first_name;
  std::string last_name;
  // Optional details keyed by their cloud name (phone, email, alternatePhone,
  // identificationType, identificationNumber, nationality, address, city,
  // country, notes); absent ones are written as null.
  std::map<std::string, std::string> details;
};

struct ReservationRoom {
  std::string room_id;
  int adults = 1;
  int children = 0;
  Hundredths nightly_rate = 0;
};

struct Reservation {
  std::string id;
  std::string confirmation_code;
  std::string status;  // HOLD, PENDING, CONFIRMED, CHECKED_IN, CHECKED_OUT, CANCELLED
  std::string arrival_date;    // ISO UTC of the hotel's check-in time
  std::string departure_date;  // ISO UTC of the hotel's check-out time
  std::string guest_id;
  std::vector<ReservationRoom> rooms;
  Hundredths deposit_required = 0;
  std::optional<std::string> special_requests;
  std::optional<std::string> internal_notes;
  std::optional<std::string> client_reference;
  std::string source = "FRONT_DESK";
  std::string created_at;
};

struct FolioCharge {
  std::string id;
  std::string charge_type;  // ROOM, FOOD, BEVERAGE, SERVICE, TAX, OTHER
  std::string description;
  Hundredths quantity = 100;
  Hundredths unit_price = 0;
  Hundredths total = 0;
  std::string posted_at;
  std::optional<std::string> reversal_of_id;
};

struct FolioPayment {
  std::string id;
  std::string payment_method_id;
  Hundredths amount = 0;
  std::optional<std::string> reference;
  std::string received_at;
  std::string status = "COMPLETED";
  std::string direction = "IN";
};

struct Stay {
  std::string id;
  std::string stay_number;
  std::string status;  // IN_HOUSE, CHECKED_OUT
  std::string reservation_id;
  std::string guest_id;
  std::string room_id;
  std::string scheduled_arrival;
  std::string scheduled_departure;
  std::optional<std::string> checked_in_at;
  std::optional<std::string> checked_out_at;
  std::string folio_id;
  std::string folio_number;
  std::vector<FolioCharge> charges;
  std::vector<FolioPayment> payments;
};

struct PaymentMethod {
  std::string id;
  std::string code;
  std::string name;
  std::string type;  // CASH, CARD, BANK_TRANSFER, MOBILE_MONEY, CREDIT_ACCOUNT, OTHER
  bool requires_reference = false;
  bool active = true;
};

// --- point of sale --------------------------------------------------------------------

struct MenuItem {
  std::string id;
  std::string name;
  std::string description;
  Hundredths price = 0;
  bool stock_controlled = false;
  Hundredths available = 0;  // hundredths of a unit; read only when stock-controlled
  std::string charge_type = "FOOD";  // how a room posting books it
};

struct MenuCategory {
  std::string id;
  std::string outlet;  // RESTAURANT or BAR
  std::string name;
  std::vector<MenuItem> items;
};

struct DiningTable {
  std::string id;
  std::string outlet;
  std::string code;
  std::string name;
  std::string area;
  int capacity = 4;
};

struct OrderLine {
  std::string id;
  std::string menu_item_id;
  std::string item_name;
  Hundredths quantity = 100;
  Hundredths unit_price = 0;
  Hundredths total = 0;
  std::optional<std::string> notes;
};

struct OrderPayment {
  std::string id;
  std::string payment_method_id;
  Hundredths amount = 0;
  std::optional<std::string> reference;
};

struct PosOrder {
  std::string id;  // a UUID, lower case
  std::string order_number;
  std::string outlet;
  std::string order_type;  // DINE_IN, TAKEAWAY, ROOM_SERVICE
  // OPEN (held at the outlet), SENT, PREPARING, READY, SERVED, COMPLETED, VOIDED
  std::string status;
  std::string client_reference;
  std::optional<std::string> table_id;
  std::optional<std::string> stay_id;
  std::optional<std::string> customer_name;
  std::optional<std::int64_t> covers;
  std::optional<std::string> notes;
  std::vector<OrderLine> lines;
  std::vector<OrderPayment> payments;
  std::string opened_at;
  std::optional<std::string> sent_at;
  std::optional<std::string> completed_at;
  std::optional<std::string> voided_at;
  std::optional<std::string> void_reason;
  std::optional<std::string> settlement;  // DIRECT, ROOM, OWNER_HOUSE
  std::string opened_by;  // user id

  [[nodiscard]] Hundredths total() const;
};

// --- owner-house finance ----------------------------------------------------------------

struct SettlementAccount {
  std::string id;
  std::string code;
  std::string name;
};

struct OwnerHouseEntry {
  std::string id;  // a UUID, lower case
  std::string transaction_number;
  std::string transaction_date;  // YYYY-MM-DD in the hotel
  std::string status = "POSTED";  // POSTED or REVERSED
  // OWNER_CREDIT_PURCHASE ... OWNER_AUTHORISED_DISCOUNT for charges,
  // OWNER_SETTLEMENT for settlements.
  std::string type;
  std::string beneficiary;
  std::string revenue_centre;
  std::string item_description;
  Hundredths standard_total = 0;
  Hundredths charged = 0;  // what the owner owes (a settlement: what was paid)
  Hundredths discount = 0;
  Hundredths cost = 0;
  bool recoverable = true;
  std::string source_type;  // ROOM_FOLIO, POS_ORDER, SETTLEMENT
  std::optional<std::string> source_label;
  std::string approved_by_id;
  std::string journal_number;
  std::optional<std::string> client_reference;
  std::optional<std::string> reversal_reason;
  std::optional<std::string> payment_account_id;
  std::optional<std::string> settlement_reference;
  std::optional<std::string> purpose;

  [[nodiscard]] bool is_settlement() const { return type == "OWNER_SETTLEMENT"; }
};

// --- staff communications ---------------------------------------------------------------

struct StaffMessage {
  std::string id;  // a UUID
  std::string sender_id;
  std::string body;
  std::string created_at;
  std::string client_reference;
};

struct Conversation {
  std::string id;  // a UUID
  std::string type;  // DIRECT or GROUP
  std::optional<std::string> title;  // groups only
  std::vector<std::string> participant_ids;
  std::vector<StaffMessage> messages;  // oldest first
  std::map<std::string, std::size_t> read_upto;  // user id -> messages read
  // Who started it and under which client reference (none: seeded, or sent without one).
  std::string created_by;
  std::string client_reference;
};

// --- inventory, attendance, assets ------------------------------------------------------

struct Department {
  std::string id;
  std::string code;
  std::string name;
};

struct Product {
  std::string id;
  std::string name;
  std::string sku;
  Hundredths reorder_level = 0;
  std::string unit_symbol;
  std::string unit_name;
};

struct Store {
  std::string id;
  std::string code;
  std::string name;
};

struct StockBalance {
  std::string store_id;
  std::string product_id;
  Hundredths quantity = 0;
  std::string updated_at;
};

struct StockMovement {
  std::string id;
  std::string store_id;
  std::string product_id;
  std::string movement_type;
  Hundredths quantity = 0;
  std::optional<std::string> client_reference;
  std::optional<std::string> reference_type;
  std::optional<std::string> reference_id;
  std::string created_at;
};

struct Employee {
  std::string id;
  std::string employee_number;
  std::string first_name;
  std::string last_name;
  std::string job_title;
  std::string employment_status = "ACTIVE";
  std::string department_id;
};

struct AttendanceRecord {
  std::string id;
  std::string employee_id;
  std::string work_date;
  std::string status;  // PRESENT, LATE, ABSENT, HALF_DAY, ON_LEAVE
  std::optional<std::string> clock_in_at;
  std::optional<std::string> clock_out_at;
};

struct Asset {
  std::string id;
  std::string asset_number;
  std::string qr_code;
  std::string name;
  std::string asset_type;
  std::string category;  // RETAIN, REPAIR, DISMISS
  std::string status;    // IN_USE, UNDER_REPAIR, ...
  std::string condition;  // GOOD, FAIR, POOR
  std::string location;
  std::string movement_status = "ON_PREMISES";  // or OFF_PREMISES
  std::optional<std::string> movement_purpose;
  std::string department_id;
};

// One check-out or check-in the cloud made, kept under the client reference
// it came with, so a repeat of that reference answers this move again.
struct AssetMovement {
  std::string id;
  std::string asset_id;
  std::string movement_status;  // where it took the asset: OFF_PREMISES or ON_PREMISES
  std::optional<std::string> purpose;
  std::string client_reference;
  std::string moved_at;
};

// --- the hotel ----------------------------------------------------------------------------

struct HotelModel {
  HotelClock clock;
  std::string property_id;
  std::string property_name;
  std::string currency;

  std::vector<RoomType> room_types;
  std::vector<Room> rooms;
  std::vector<Guest> guests;
  std::vector<Reservation> reservations;
  std::vector<Stay> stays;
  std::vector<PaymentMethod> payment_methods;

  std::vector<MenuCategory> menu;
  std::vector<DiningTable> tables;
  std::vector<PosOrder> orders;

  std::vector<SettlementAccount> settlement_accounts;
  std::vector<OwnerHouseEntry> owner_house;

  std::vector<Conversation> conversations;

  std::vector<Department> departments;
  std::vector<Product> products;
  std::vector<Store> stores;
  std::vector<StockBalance> balances;
  std::vector<StockMovement> movements;
  std::vector<Employee> employees;
  std::vector<AttendanceRecord> attendance;
  // The record each attendance client reference made or changed.
  std::map<std::string, std::string> attendance_references;  // reference -> record id
  std::vector<Asset> assets;
  std::vector<AssetMovement> asset_movements;

  // Running numbers for what the hotel issues (confirmation codes, order and
  // journal numbers).
  std::map<std::string, int> counters;

  // The next number of series `series`, e.g. next_number("ORDER") -> 1043.
  int next_number(const std::string& series);

  // Lookups by id (nullptr when absent).
  RoomType* room_type(std::string_view id);
  Room* room(std::string_view id);
  Guest* guest(std::string_view id);
  Reservation* reservation(std::string_view id);
  Stay* stay(std::string_view id);
  Stay* stay_in_room(std::string_view room_id);  // the in-house stay, if any
  PaymentMethod* payment_method(std::string_view id);
  MenuItem* menu_item(std::string_view id);
  const MenuCategory* category_of(std::string_view item_id) const;
  DiningTable* table(std::string_view id);
  // By id in any of the four written forms of a UUID.
  PosOrder* order(std::string_view id);
  PosOrder* order_by_reference(std::string_view outlet, std::string_view client_reference);
  OwnerHouseEntry* owner_house_entry(std::string_view id);
  Conversation* conversation(std::string_view id);
  Product* product(std::string_view id);
  Store* store(std::string_view id);
  StockBalance* balance(std::string_view store_id, std::string_view product_id);
  Employee* employee(std::string_view id);
  Department* department(std::string_view id);
  Asset* asset_by_qr(std::string_view qr_code);
  SettlementAccount* settlement_account(std::string_view id);

  // Folio arithmetic: charges (reversals included, as negative entries),
  // completed payments, and what the guest still owes.
  [[nodiscard]] static Hundredths charges_of(const Stay& stay);
  [[nodiscard]] static Hundredths payments_of(const Stay& stay);
  [[nodiscard]] static Hundredths balance_of(const Stay& stay);

  // What the owner owes: posted charges less posted settlements, over every
  // entry dated on or before `through_day` ("YYYY-MM-DD"; "" for all).
  [[nodiscard]] Hundredths owner_house_balance(std::string_view through_day = {}) const;
};

// The lower-case hyphenated form of a UUID given in any of its four written
// forms (32 digits, hyphenated, in braces, behind "urn:uuid:"), or nullopt.
[[nodiscard]] std::optional<std::string> canonical_uuid(std::string_view text);

// A fresh UUID for a new record.
[[nodiscard]] std::string new_record_id();

// The hotel's seeded state, dated relative to today in the hotel.
[[nodiscard]] HotelModel seed_hotel_model(const std::string& property_id, const std::string& property_name,
                                          const std::string& currency, HotelClock clock);

}  // namespace korvane::testing
