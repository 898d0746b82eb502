#pragma once
// The records the point-of-sale commands exchange with the page and the
// cloud, how they are read from decoded command arguments, and the exact
// JSON they take in the outbox and in cloud requests.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sync/submission_state.h"

namespace korvane::pos {

enum class PosOutlet { Restaurant, Bar };

// "RESTAURANT" or "BAR": the argument, the path segment, the cache key and
// the outbox payload's "outlet".
[[nodiscard]] std::string_view pos_outlet_text(PosOutlet outlet);
// Exact, case-sensitive; nullopt for anything else.
[[nodiscard]] std::optional<PosOutlet> parse_pos_outlet(std::string_view text);

struct PosOrderItemInput {
  std::string menu_item_id;
  double quantity = 0;
  std::optional<std::string> notes;
};

struct PosOrderInput {
  std::string client_reference;
  std::string order_type;
  std::optional<std::string> table_id;
  std::optional<std::string> stay_id;
  std::optional<std::string> customer_name;
  std::optional<std::int64_t> covers;
  std::optional<std::string> notes;
  std::string action;
  std::vector<PosOrderItemInput> items;
};

struct PosPaymentInput {
  std::string payment_method_id;
  double amount = 0;
  std::optional<std::string> reference;
};

struct PosCompletionInput {
  std::optional<bool> post_to_room;
  std::optional<std::string> stay_id;
  std::optional<std::vector<PosPaymentInput>> payments;
  std::optional<nlohmann::json> owner_house;  // any JSON; null counts as absent
};

using sync::SubmissionState;
using sync::write_submission_state;

struct PosOrderResult {
  std::string operation_id;
  SubmissionState state = SubmissionState::Queued;
  std::optional<nlohmann::json> order;  // the cloud's order when SYNCED and one came back
  std::string message;
};

// Readers of the dispatcher's decoded records: objects holding every declared
// key (absent optional ones as null) with values of their declared types.
// nullopt for anything else, which the dispatcher never hands over.
[[nodiscard]] std::optional<PosOrderInput> read_pos_order_input(const nlohmann::json& value);
[[nodiscard]] std::optional<PosCompletionInput> read_pos_completion_input(const nlohmann::json& value);

// The written forms: every key, null for an empty field, keys in ascending
// byte order (nlohmann::json keeps them so), numbers of the floating kind
// written as floats (a quantity of 2 is 2.0), covers as an integer.
[[nodiscard]] nlohmann::json pos_order_input_to_value(const PosOrderInput& order);
[[nodiscard]] nlohmann::json pos_completion_input_to_value(const PosCompletionInput& completion);

// The outbox payload of a queued order: {"order": ..., "outlet": ...}.
[[nodiscard]] nlohmann::json pos_order_payload(PosOutlet outlet, const nlohmann::json& order);

// The reply of submit_pos_order, keys operationId, state, order, message.
[[nodiscard]] nlohmann::ordered_json pos_order_result_json(const PosOrderResult& result);
// The same as compact text; nullopt only when a text is not valid UTF-8.
[[nodiscard]] std::optional<std::string> serialize_pos_order_result(const PosOrderResult& result);

}  // namespace korvane::pos
