#include "finance/owner_house_checks.h"

#include <cmath>

#include "common/identifier_text.h"
#include "common/text_trim.h"
#include "common/uuid_text_forms.h"

namespace korvane::finance {

namespace {

constexpr std::size_t kMinimumReasonBytes = 4;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The settlement's own reference, as a point-of-sale order's is bounded.
constexpr std::size_t kShortestSettlementReference = 8;
constexpr std::size_t kLongestSettlementReference = 100;
// Names, references and the purpose the form takes as typed.
constexpr std::size_t kLongestSettlementText = 500;

// The text of `key`, or nullptr when it is absent or not a text.
const std::string* member_text(const nlohmann::json& payload, const char* key) {
  const auto found = payload.find(key);
  if (found == payload.end() || !found->is_string()) return nullptr;
  return &found->get_ref<const std::string&>();
}

bool settlement_reference_ok(const nlohmann::json& payload) {
  const std::string* reference = member_text(payload, "clientReference");
  return reference != nullptr && reference->size() >= kShortestSettlementReference &&
         reference->size() <= kLongestSettlementReference && !common::has_control_character(*reference);
}

// One of the cloud's identifiers (the account, the approver).
bool identifier_ok(const nlohmann::json& payload, const char* key) {
  const std::string* id = member_text(payload, key);
  return id != nullptr && !id->empty() && common::is_identifier_text(*id);
}

// What the form takes: at least `shortest` bytes once trimmed (its
// characters are at least as many bytes), at most kLongestSettlementText.
bool text_ok(const nlohmann::json& payload, const char* key, std::size_t shortest) {
  const std::string* text = member_text(payload, key);
  return text != nullptr && text->size() <= kLongestSettlementText &&
         common::trim_white_space(*text).size() >= shortest;
}

bool amount_ok(const nlohmann::json& payload) {
  const auto amount = payload.find("amount");
  if (amount == payload.end() || !amount->is_number()) return false;
  const double value = amount->get<double>();
  return std::isfinite(value) && value > 0;
}

// Year, month and day as four, two and two digits joined by hyphens; which
// day it may be is the cloud's to judge.
bool date_ok(const nlohmann::json& payload) {
  const std::string* date = member_text(payload, "transactionDate");
  if (date == nullptr || date->size() != 10) return false;
  for (std::size_t i = 0; i < date->size(); ++i) {
    if (i == 4 || i == 7 ? (*date)[i] != '-' : !is_ascii_digit((*date)[i])) return false;
  }
  return true;
}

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
  const bool complete =
      payload.is_object() && settlement_reference_ok(payload) && identifier_ok(payload, "paymentAccountId") &&
      identifier_ok(payload, "approvedById") && amount_ok(payload) && date_ok(payload) &&
      text_ok(payload, "beneficiary", 2) && text_ok(payload, "settlementReference", 2) &&
      text_ok(payload, "approvalReference", 2) && text_ok(payload, "purpose", 3);
  if (complete) return {};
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
