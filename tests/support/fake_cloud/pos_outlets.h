#pragma once
// What the point of sale and the production boards share: the outlet of a
// request path and the order it names.
#include <string>
#include <variant>

#include "support/fake_cloud/route_table.h"

namespace korvane::testing {

// The outlet segment of pos/{outlet}/...: "RESTAURANT" or "BAR", else the
// 404 refusal.
[[nodiscard]] std::variant<std::string, Reply> request_outlet(const httplib::Request& request);

// The outlet's order named by the path's second segment (any written form of
// its UUID), else the 404 refusal.
[[nodiscard]] std::variant<PosOrder*, Reply> request_order(Caller& caller, const httplib::Request& request);

}  // namespace korvane::testing
