#pragma once
// The typed base address for tests that call below the command edge.
#include <string_view>

#include "cloud/api_address.h"

namespace korvane::testing {

// `text` as a checked base address; the test's own addresses are always good.
inline cloud::ApiBase api_base(std::string_view text) { return cloud::parse_api_base(text).value(); }

}  // namespace korvane::testing
