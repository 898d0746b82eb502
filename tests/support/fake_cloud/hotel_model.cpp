/*
 * Finds records, adds up folios and the owner's account, and normalises UUIDs for the hotel's
 * data. Lookups scan a vector in stored order and return a pointer to the first match, or nullptr.
 * The pointer aims into the vector, so adding or erasing records there can invalidate it. Sums are
 * worked out from the entries on each call, which leaves no stored total to keep in step.
 */
#include "support/fake_cloud/hotel_model.h"

#include <algorithm>
#include <cctype>

#include "common/uuid.h"
#include "support/fake_cloud/cloud_state.h"

namespace korvane::testing {

namespace {

template <typename Record>
Record* find_by_id(std::vector<Record>& records, std::string_view id) {
  for (Record& record : records) {
    if (record.id == id) return &record;
  }
  return nullptr;
}

}  // namespace

// Adds the line totals as stored, without recomputing them from quantity and unit price.
Hundredths PosOrder::total() const {
  Hundredths sum = 0;
  for (const OrderLine& line : lines) sum += line.total;
  return sum;
}

// operator[] creates a missing counter at 0, so a new series starts at 1. Every call uses up a
// number.
int HotelModel::next_number(const std::string& series) { return ++counters[series]; }

RoomType* HotelModel::room_type(std::string_view id) { return find_by_id(room_types, id); }
Room* HotelModel::room(std::string_view id) { return find_by_id(rooms, id); }
Guest* HotelModel::guest(std::string_view id) { return find_by_id(guests, id); }
Reservation* HotelModel::reservation(std::string_view id) { return find_by_id(reservations, id); }
Stay* HotelModel::stay(std::string_view id) { return find_by_id(stays, id); }
PaymentMethod* HotelModel::payment_method(std::string_view id) { return find_by_id(payment_methods, id); }
DiningTable* HotelModel::table(std::string_view id) { return find_by_id(tables, id); }
Conversation* HotelModel::conversation(std::string_view id) {
  // find_by_id compares exact text, so the id is first brought to the lower-case hyphenated form
  // that records are stored under. Text that is no UUID gives nullptr without a scan.
  const auto canonical = canonical_uuid(id);
  return canonical ? find_by_id(conversations, *canonical) : nullptr;
}
Product* HotelModel::product(std::string_view id) { return find_by_id(products, id); }
Store* HotelModel::store(std::string_view id) { return find_by_id(stores, id); }
Employee* HotelModel::employee(std::string_view id) { return find_by_id(employees, id); }
Department* HotelModel::department(std::string_view id) { return find_by_id(departments, id); }
SettlementAccount* HotelModel::settlement_account(std::string_view id) { return find_by_id(settlement_accounts, id); }

Stay* HotelModel::stay_in_room(std::string_view room_id) {
  for (Stay& candidate : stays) {
    // The room id alone is not enough, since a checked-out stay may name the same room.
    if (candidate.room_id == room_id && candidate.status == "IN_HOUSE") return &candidate;
  }
  return nullptr;
}

MenuItem* HotelModel::menu_item(std::string_view id) {
  for (MenuCategory& category : menu) {
    if (MenuItem* found = find_by_id(category.items, id)) return found;
  }
  return nullptr;
}

const MenuCategory* HotelModel::category_of(std::string_view item_id) const {
  for (const MenuCategory& category : menu) {
    for (const MenuItem& item : category.items) {
      if (item.id == item_id) return &category;
    }
  }
  return nullptr;
}

PosOrder* HotelModel::order(std::string_view id) {
  const auto canonical = canonical_uuid(id);
  return canonical ? find_by_id(orders, *canonical) : nullptr;
}

// A reference identifies an order only within its outlet: the same text at BAR and RESTAURANT
// means two different orders.
PosOrder* HotelModel::order_by_reference(std::string_view outlet, std::string_view client_reference) {
  for (PosOrder& candidate : orders) {
    if (candidate.outlet == outlet && candidate.client_reference == client_reference) return &candidate;
  }
  return nullptr;
}

OwnerHouseEntry* HotelModel::owner_house_entry(std::string_view id) {
  const auto canonical = canonical_uuid(id);
  return canonical ? find_by_id(owner_house, *canonical) : nullptr;
}

StockBalance* HotelModel::balance(std::string_view store_id, std::string_view product_id) {
  for (StockBalance& candidate : balances) {
    if (candidate.store_id == store_id && candidate.product_id == product_id) return &candidate;
  }
  return nullptr;
}

Asset* HotelModel::asset_by_qr(std::string_view qr_code) {
  for (Asset& candidate : assets) {
    if (candidate.qr_code == qr_code) return &candidate;
  }
  return nullptr;
}

Hundredths HotelModel::charges_of(const Stay& stay) {
  Hundredths sum = 0;
  // Reversals carry negative totals, so a charge of 5000 and its reversal of -5000 add up to 0.
  for (const FolioCharge& charge : stay.charges) sum += charge.total;
  return sum;
}

Hundredths HotelModel::payments_of(const Stay& stay) {
  Hundredths sum = 0;
  for (const FolioPayment& payment : stay.payments) {
    if (payment.status == "COMPLETED") sum += payment.amount;
  }
  return sum;
}

Hundredths HotelModel::balance_of(const Stay& stay) { return charges_of(stay) - payments_of(stay); }

Hundredths HotelModel::owner_house_balance(std::string_view through_day) const {
  Hundredths owed = 0;
  for (const OwnerHouseEntry& entry : owner_house) {
    if (entry.status != "POSTED") continue;
    // Comparing as text works because YYYY-MM-DD sorts in date order; another date format would
    // break it.
    if (!through_day.empty() && entry.transaction_date > through_day) continue;
    // A settlement stores a positive amount and is subtracted here: a charge of 10000 and a
    // settlement of 4000 leave 6000 owed.
    owed += entry.is_settlement() ? -entry.charged : entry.charged;
  }
  return owed;
}

std::optional<std::string> canonical_uuid(std::string_view text) {
  std::string_view body = text;
  // The lengths are 36 characters plus the 9 of the prefix, or plus 2 braces, so what remains is
  // always the hyphenated form.
  if (body.size() == 45 && body.starts_with("urn:uuid:")) {
    body.remove_prefix(9);
  } else if (body.size() == 38 && body.front() == '{' && body.back() == '}') {
    body = body.substr(1, 36);
  }
  std::string digits;
  if (body.size() == 36) {
    if (!common::is_uuid(body)) return std::nullopt;
    for (const char c : body) {
      if (c != '-') digits.push_back(c);
    }
  } else if (body.size() == 32 && body.size() == text.size()) {
    for (const char c : body) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    digits = std::string(body);
  } else {
    return std::nullopt;
  }
  std::string canonical;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Hyphens go in before digits 8, 12, 16 and 20, giving groups of 8, 4, 4, 4 and 12: 32 digits
    // become 36 characters.
    if (i == 8 || i == 12 || i == 16 || i == 20) canonical.push_back('-');
    canonical.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(digits[i]))));
  }
  return canonical;
}

// value_or evaluates its argument first, so a cloud token is drawn on every call, even when the
// UUID is the one returned.
std::string new_record_id() { return common::new_uuid_v4().value_or(new_cloud_token().substr(0, 32)); }

}  // namespace korvane::testing
