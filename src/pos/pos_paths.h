#pragma once
// The cloud paths of the point-of-sale commands, relative to the base
// address. Texts that come from the page are encoded so they stay inside
// their own path segment or query value.
#include <string>
#include <string_view>

#include "pos/pos_records.h"

namespace korvane::pos {

// One query value: every byte but ASCII letters, digits, "-", ".", "_", "~"
// and ":" percent-encoded, so "&", "#", "=" or "+" cannot add, end or alter
// a parameter. Unlike cloud::query_string it keeps ":", so the page's time
// stamps go out exactly as written.
[[nodiscard]] std::string encode_query_value(std::string_view text);

[[nodiscard]] std::string pos_bootstrap_path(PosOutlet outlet);
[[nodiscard]] std::string pos_orders_path(PosOutlet outlet);
[[nodiscard]] std::string pos_history_path(PosOutlet outlet, std::string_view from, std::string_view to);
// `order_segment` is already encoded (cloud::encode_path_segment).
[[nodiscard]] std::string pos_complete_path(PosOutlet outlet, std::string_view order_segment);
// `order_id` is an accepted identifier (common::is_uuid_in_any_form), used as given.
[[nodiscard]] std::string pos_void_path(PosOutlet outlet, std::string_view order_id);
[[nodiscard]] std::string pos_production_status_path(PosOutlet outlet, std::string_view order_id);

}  // namespace korvane::pos
