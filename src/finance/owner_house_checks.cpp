#include "finance/owner_house_checks.h"

#include "common/text_trim.h"
#include "common/uuid_text_forms.h"

namespace korvane::finance {

namespace {

constexpr std::size_t kMinimumReasonBytes = 4;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool is_reporting_month(std::string_view month) {
  if (month.size() != 7) return false;
  for (std::size_t i = 0; i < month.size(); ++i) {
    if (i == 4 ? month[i] != '-' : !is_ascii_digit(month[i])) return false;
  }
  return true;
}

std::expected<std::string, auth::DesktopAuthError> statement_path(std::string_view month) {
  if (!is_reporting_month(month)) {
    return std::unexpected(
        auth::auth_error("DESKTOP_OWNER_HOUSE_MONTH_INVALID", "Select a valid reporting month."));
  }
  return "finance/owner-house?month=" + std::string(month);
}

std::expected<void, auth::DesktopAuthError> check_settlement(const nlohmann::json& payload) {
  if (payload.is_object()) return {};
  return std::unexpected(
      auth::auth_error("DESKTOP_OWNER_HOUSE_SETTLEMENT_INVALID", "Complete the Owner/MD settlement details."));
}

std::expected<Reversal, auth::DesktopAuthError> check_reversal(std::string_view transaction_id,
                                                              std::string_view reason) {
  const std::string_view trimmed = common::trim_white_space(reason);
  if (!common::is_uuid_in_any_form(transaction_id) || trimmed.size() < kMinimumReasonBytes) {
    return std::unexpected(auth::auth_error("DESKTOP_OWNER_HOUSE_REVERSAL_INVALID",
                                            "Select a valid transaction and enter a reversal reason."));
  }
  nlohmann::json body = nlohmann::json::object();
  body["reason"] = std::string(trimmed);
  return Reversal{"finance/owner-house/transactions/" + std::string(transaction_id) + "/reverse", std::move(body)};
}

}  // namespace korvane::finance
