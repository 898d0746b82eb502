#pragma once
// Posting to the Owner/MD House Account, shared by the folio transfer, the
// point-of-sale completion and the settlement route: one set of rules for the
// approver (never the caller) and one idempotency key (the client reference).
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "support/fake_cloud/route_table.h"

namespace korvane::testing {

struct OwnerHousePostingInput {
  // {clientReference, type, beneficiary, purpose, approvalReference,
  // approvedById, recoverable} as the workstation sends it.
  const nlohmann::json& posting;
  Hundredths amount = 0;  // the standard value posted
  std::string source_type;  // ROOM_FOLIO or POS_ORDER
  std::string revenue_centre;
  std::string source_label;
  std::string item_description;
};

struct OwnerHousePosted {
  OwnerHouseEntry* entry = nullptr;
  bool repeated = false;  // the client reference was posted before: nothing new
};

// Checks and posts a charge to the owner's account.
[[nodiscard]] std::variant<OwnerHousePosted, Reply> post_to_owner_house(Caller& caller,
                                                                        const OwnerHousePostingInput& input);

// nullopt when `approver_id` names another user of the hotel who may approve
// owner-house postings; else the refusal.
[[nodiscard]] std::optional<Reply> check_owner_house_approver(Caller& caller,
                                                              const std::optional<std::string>& approver_id);

// The next transaction number and its journal number.
[[nodiscard]] std::string next_owner_house_number(HotelModel& hotel);

}  // namespace korvane::testing
