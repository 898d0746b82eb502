/*
 * Turns a posting request into one entry of the hotel's owner-house list, or into the refusal that
 * tells why not. post_to_owner_house looks for the client reference among the stored entries
 * first, so a replay ends there with the entry already made. A new reference goes on through the
 * field checks and check_owner_house_approver. The transaction number is drawn and the entry
 * appended after the last check, so a refused posting leaves the hotel unchanged.
 */
#include "support/fake_cloud/owner_house_postings.h"

#include <cstdio>
#include <set>

#include "support/fake_cloud/hotel_json.h"

namespace korvane::testing {

namespace {

const std::set<std::string> kClassifications = {"OWNER_CREDIT_PURCHASE", "OWNER_PERSONAL_CONSUMPTION",
                                                "OWNER_COMPLIMENTARY_GUEST", "OWNER_BUSINESS_ENTERTAINMENT",
                                                "OWNER_AUTHORISED_DISCOUNT"};

// What a posting costs the hotel, for the statement's cost column.
constexpr int kCostPercent = 40;

}  // namespace

// Self-approval is tested before the lookup, so it gets its own message. An unknown id, a user of
// another hotel and a user without approval rights share one refusal.
std::optional<Reply> check_owner_house_approver(Caller& caller, const std::optional<std::string>& approver_id) {
  if (!approver_id || approver_id->empty()) return invalid("Choose an independent approver.");
  if (*approver_id == caller.user.id) {
    return refuse(422, "OWNER_HOUSE_SELF_APPROVAL", "You cannot approve your own Owner/MD House Account posting.");
  }
  const CloudUser* approver = caller.state.find_user_by_id(*approver_id);
  if (approver == nullptr || approver->property_id != caller.hotel.property_id || !is_owner_house_approver(*approver)) {
    return refuse(422, "OWNER_HOUSE_APPROVER_NOT_FOUND", "The chosen approver cannot approve this posting.");
  }
  return std::nullopt;
}

std::string next_owner_house_number(HotelModel& hotel) {
  // The number is padded to six digits, so 12 becomes OH-000012. A longer one is not cut: 16 bytes
  // hold even ten digits with the prefix and terminator.
  char number[16];
  std::snprintf(number, sizeof number, "OH-%06d", hotel.next_number("OWNER_HOUSE"));
  return number;
}

std::variant<OwnerHousePosted, Reply> post_to_owner_house(Caller& caller, const OwnerHousePostingInput& input) {
  HotelModel& hotel = caller.hotel;
  const nlohmann::json& posting = input.posting;
  if (!posting.is_object()) return invalid("The Owner/MD posting must be an object.");
  const auto reference = text_member(posting, "clientReference");
  if (!reference || reference->empty()) return invalid("clientReference is required.");
  // Found before the other fields are read, so a repeat succeeds even when the rest of its posting
  // differs or is invalid; the stored entry stays as it was.
  for (OwnerHouseEntry& entry : hotel.owner_house) {
    if (entry.client_reference == *reference) return OwnerHousePosted{&entry, true};
  }
  const auto type = text_member(posting, "type");
  if (!type || !kClassifications.contains(*type)) return invalid("Choose an Owner/MD classification.");
  const auto beneficiary = text_member(posting, "beneficiary");
  const auto purpose = text_member(posting, "purpose");
  const auto approval = text_member(posting, "approvalReference");
  if (!beneficiary || trimmed(*beneficiary).size() < 2) return invalid("The beneficiary needs at least 2 characters.");
  if (!purpose || trimmed(*purpose).size() < 4) return invalid("The purpose needs at least 4 characters.");
  if (!approval || trimmed(*approval).size() < 2) return invalid("The approval reference needs at least 2 characters.");
  if (auto refused = check_owner_house_approver(caller, text_member(posting, "approvedById"))) return *refused;
  const auto recoverable = posting.find("recoverable");
  if (recoverable == posting.end() || !recoverable->is_boolean()) return invalid("recoverable must be true or false.");
  if (input.amount <= 0) {
    return refuse(409, "OWNER_HOUSE_NOTHING_TO_TRANSFER", "There is no outstanding amount to transfer.");
  }

  OwnerHouseEntry entry;
  entry.id = new_record_id();
  entry.transaction_number = next_owner_house_number(hotel);
  entry.transaction_date = day_text(hotel.clock.today());
  entry.type = *type;
  entry.beneficiary = trimmed(*beneficiary);
  entry.revenue_centre = input.revenue_centre;
  entry.item_description = input.item_description;
  entry.standard_total = input.amount;
  // Only what the owner is to repay is owed; the rest is the hotel's discount.
  entry.recoverable = recoverable->get<bool>();
  // With an amount of 12550, a recoverable posting charges 12550 and discounts 0; any other
  // charges 0 and discounts 12550.
  entry.charged = entry.recoverable ? input.amount : 0;
  entry.discount = entry.standard_total - entry.charged;
  entry.cost = input.amount * kCostPercent / 100;
  entry.source_type = input.source_type;
  entry.source_label = input.source_label;
  // The dereference relies on check_owner_house_approver having refused a missing or empty id
  // above.
  entry.approved_by_id = *text_member(posting, "approvedById");
  // Dropping the three characters of "OH-" turns OH-000012 into JV-000012, so both numbers share
  // one counter value.
  entry.journal_number = "JV-" + entry.transaction_number.substr(3);
  entry.client_reference = *reference;
  entry.purpose = trimmed(*purpose);
  hotel.owner_house.push_back(entry);
  return OwnerHousePosted{&hotel.owner_house.back(), false};
}

}  // namespace korvane::testing
