#pragma once
// The workstation's own checks on owner-house input, before anything is sent.
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/desktop_auth_error.h"

namespace korvane::finance {

// Exactly seven bytes: four ASCII digits, "-", two ASCII digits. The month
// number is the cloud's to judge (2025-13 passes).
[[nodiscard]] bool is_reporting_month(std::string_view month);

// The path and query of a month's statement; the month must have passed
// is_reporting_month, which leaves nothing in it to encode.
[[nodiscard]] std::expected<std::string, auth::DesktopAuthError> statement_path(std::string_view month);

// The settlement payload: an object holding the members the Owner/MD form
// sends, each as the form takes it ("clientReference" of 8 to 100 bytes,
// "paymentAccountId" and "approvedById" identifiers, "amount" a number above
// 0, "transactionDate" YYYY-MM-DD, "beneficiary", "settlementReference" and
// "approvalReference" of at least 2 bytes and "purpose" of at least 3 once
// trimmed, each at most 500). Members beyond these are the cloud's; the
// payload is sent as it came.
[[nodiscard]] std::expected<void, auth::DesktopAuthError> check_settlement(const nlohmann::json& payload);

struct Reversal {
  std::string path;
  nlohmann::json body;  // {"reason": trimmed reason}
};

// The identifier (untrimmed) in one of the four UUID forms, checked first, and
// the reason trimmed of white space with at least four UTF-8 bytes left. The
// identifier goes into the path as written.
[[nodiscard]] std::expected<Reversal, auth::DesktopAuthError> check_reversal(std::string_view transaction_id,
                                                                            std::string_view reason);

}  // namespace korvane::finance
