/*
 * Converts point-of-sale records between JSON and typed structs. The readers check only shape,
 * giving nothing at all when a field is missing or of the wrong kind; ranges and contents are left
 * to the validation the commands run afterwards. The writers build the bodies sent to the cloud,
 * with every key present and absent values as null. An order passes from read_pos_order_input
 * through submit_pos_order to pos_order_input_to_value, is wrapped by pos_order_payload for the
 * outbox, and its outcome leaves through pos_order_result_json.
 */
#include "pos/pos_records.h"

#include "common/json_writer.h"

namespace korvane::pos {

namespace {

using nlohmann::json;

// A value of the wrong kind also reads as absent, so the readers call optional_text_ok on the key
// first; without that, a number in "notes" would be dropped silently.
std::optional<std::string> optional_text(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// A declared optional text must be null or a text; anything else is a shape
// the dispatcher would not hand over.
bool optional_text_ok(const json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() || found->is_null() || found->is_string();
}

// An empty text passes, since only presence and kind are checked. `out` is untouched on failure.
bool required_text(const json& object, const char* key, std::string& out) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return false;
  out = found->get<std::string>();
  return true;
}

// Whole and fractional numbers are both accepted: 2 is read as 2.0.
bool required_number(const json& object, const char* key, double& out) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number()) return false;
  out = found->get<double>();
  return true;
}

json text_or_null(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

// Always the floating kind, so 2 is written 2.0.
json float_value(double value) { return json(static_cast<json::number_float_t>(value)); }

// Notes are checked before the item is filled, and the quantity's range is not looked at, so zero
// or a negative number still reads.
std::optional<PosOrderItemInput> read_item(const json& value) {
  if (!value.is_object() || !optional_text_ok(value, "notes")) return std::nullopt;
  PosOrderItemInput item;
  if (!required_text(value, "menuItemId", item.menu_item_id)) return std::nullopt;
  if (!required_number(value, "quantity", item.quantity)) return std::nullopt;
  item.notes = optional_text(value, "notes");
  return item;
}

std::optional<PosPaymentInput> read_payment(const json& value) {
  if (!value.is_object() || !optional_text_ok(value, "reference")) return std::nullopt;
  PosPaymentInput payment;
  if (!required_text(value, "paymentMethodId", payment.payment_method_id)) return std::nullopt;
  if (!required_number(value, "amount", payment.amount)) return std::nullopt;
  payment.reference = optional_text(value, "reference");
  return payment;
}

}  // namespace

// Whatever is not the restaurant is written as "BAR", so a further outlet would need its own case
// here and in parse_pos_outlet.
std::string_view pos_outlet_text(PosOutlet outlet) {
  return outlet == PosOutlet::Restaurant ? "RESTAURANT" : "BAR";
}

// Case-sensitive, and the inverse of pos_outlet_text for both names.
std::optional<PosOutlet> parse_pos_outlet(std::string_view text) {
  if (text == "RESTAURANT") return PosOutlet::Restaurant;
  if (text == "BAR") return PosOutlet::Bar;
  return std::nullopt;
}

// Keys not named here are ignored and do not reach the cloud, because the body is rebuilt from the
// struct.
std::optional<PosOrderInput> read_pos_order_input(const json& value) {
  if (!value.is_object()) return std::nullopt;
  for (const char* key : {"tableId", "stayId", "customerName", "notes"}) {
    if (!optional_text_ok(value, key)) return std::nullopt;
  }
  PosOrderInput order;
  if (!required_text(value, "clientReference", order.client_reference) ||
      !required_text(value, "orderType", order.order_type) || !required_text(value, "action", order.action)) {
    return std::nullopt;
  }
  order.table_id = optional_text(value, "tableId");
  order.stay_id = optional_text(value, "stayId");
  order.customer_name = optional_text(value, "customerName");
  order.notes = optional_text(value, "notes");
  if (const auto covers = value.find("covers"); covers != value.end() && !covers->is_null()) {
    // Tested first because is_number_integer is also true for unsigned values. A count of
    // 9223372036854775807 still fits, while one more is refused instead of wrapping to a negative
    // number.
    if (covers->is_number_unsigned()) {
      const auto count = covers->get<std::uint64_t>();
      if (count > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
      order.covers = static_cast<std::int64_t>(count);
    } else if (covers->is_number_integer()) {
      order.covers = covers->get<std::int64_t>();
    } else {
      return std::nullopt;
    }
  }
  const auto items = value.find("items");
  // The list must be present, but an empty one passes.
  if (items == value.end() || !items->is_array()) return std::nullopt;
  for (const json& entry : *items) {
    auto item = read_item(entry);
    // One unreadable item refuses the whole order, so it can never go out with a dish missing.
    if (!item) return std::nullopt;
    order.items.push_back(std::move(*item));
  }
  return order;
}

std::optional<PosCompletionInput> read_pos_completion_input(const json& value) {
  if (!value.is_object() || !optional_text_ok(value, "stayId")) return std::nullopt;
  PosCompletionInput completion;
  // Missing and null both leave the field unset, which is kept distinct from an explicit false and
  // later written as null.
  if (const auto room = value.find("postToRoom"); room != value.end() && !room->is_null()) {
    if (!room->is_boolean()) return std::nullopt;
    completion.post_to_room = room->get<bool>();
  }
  completion.stay_id = optional_text(value, "stayId");
  if (const auto payments = value.find("payments"); payments != value.end() && !payments->is_null()) {
    if (!payments->is_array()) return std::nullopt;
    // Collected apart, so that an empty list is stored as a list and not as absent.
    std::vector<PosPaymentInput> read;
    for (const json& entry : *payments) {
      auto payment = read_payment(entry);
      if (!payment) return std::nullopt;
      read.push_back(std::move(*payment));
    }
    completion.payments = std::move(read);
  }
  if (const auto owner = value.find("ownerHouse"); owner != value.end() && !owner->is_null()) {
    // Taken over as it stands, whatever its kind. Any value but null counts as present, and
    // presence is what makes complete_pos_order ask for the further permission.
    completion.owner_house = *owner;
  }
  return completion;
}

// The result is both the posted body and the "order" part of the stored payload, so a change here
// alters what is sent and what is queued.
json pos_order_input_to_value(const PosOrderInput& order) {
  json items = json::array();
  for (const PosOrderItemInput& item : order.items) {
    items.push_back(json{{"menuItemId", item.menu_item_id},
                         {"notes", text_or_null(item.notes)},
                         {"quantity", float_value(item.quantity)}});
  }
  return json{{"action", order.action},
              {"clientReference", order.client_reference},
              {"covers", order.covers ? json(*order.covers) : json(nullptr)},
              {"customerName", text_or_null(order.customer_name)},
              {"items", std::move(items)},
              {"notes", text_or_null(order.notes)},
              {"orderType", order.order_type},
              {"stayId", text_or_null(order.stay_id)},
              {"tableId", text_or_null(order.table_id)}};
}

json pos_completion_input_to_value(const PosCompletionInput& completion) {
  // Stays null when no payments were given; an empty list goes out as [].
  json payments = nullptr;
  if (completion.payments) {
    payments = json::array();
    for (const PosPaymentInput& payment : *completion.payments) {
      payments.push_back(json{{"amount", float_value(payment.amount)},
                              {"paymentMethodId", payment.payment_method_id},
                              {"reference", text_or_null(payment.reference)}});
    }
  }
  return json{{"ownerHouse", completion.owner_house ? *completion.owner_house : json(nullptr)},
              {"payments", std::move(payments)},
              {"postToRoom", completion.post_to_room ? json(*completion.post_to_room) : json(nullptr)},
              {"stayId", text_or_null(completion.stay_id)}};
}

// The posted body leaves the outlet out because the path names it; the outbox row has no such
// path, so the outlet is stored beside the order.
json pos_order_payload(PosOutlet outlet, const json& order) {
  return json{{"order", order}, {"outlet", pos_outlet_text(outlet)}};
}

// The ordered kind keeps the keys as inserted: operationId, state, order, message. The plain kind
// would sort them by name.
nlohmann::ordered_json pos_order_result_json(const PosOrderResult& result) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["operationId"] = result.operation_id;
  object["state"] = write_submission_state(result.state);
  // Null unless the cloud returned the order, so a synced result can also carry null when the
  // order had already been created.
  object["order"] = result.order ? nlohmann::ordered_json(*result.order) : nlohmann::ordered_json(nullptr);
  object["message"] = result.message;
  return object;
}

// Gives nothing when the result cannot be written as JSON text.
std::optional<std::string> serialize_pos_order_result(const PosOrderResult& result) {
  return common::write_json(pos_order_result_json(result));
}

}  // namespace korvane::pos
