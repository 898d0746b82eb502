#pragma once
// The cloud this workstation belongs to. Passwords, session tokens and data
// requests go to it and to no other address, whatever "apiBaseUrl" the page
// names: a page that names another cloud must not be able to collect them.
#include <string_view>

#include "cloud/api_address.h"

namespace korvane::cloud {

// The address the build was made for: KORVANE_API_BASE_URL, or the front
// end's placeholder when the build names none (the page holds the same text).
[[nodiscard]] std::string_view built_workstation_cloud_address();

// Whether `base` is that cloud: the same scheme, user information, host,
// port and path as the URL parser reads them (trailing "/" of the path
// aside), so an address that only writes the same cloud differently (a
// capital in the host, the default port spelt out) is the same cloud.
[[nodiscard]] bool is_workstation_cloud(const ApiBase& base);

// Test programs only (their fake clouds listen on ports chosen at start, and
// a port where nothing listens stands in for the cloud being down): counts
// `address` as this workstation's cloud too, until the reset. False, and
// nothing added, for an address parse_api_base refuses. Nothing the page
// sends can reach these two.
bool add_workstation_cloud_for_testing(std::string_view address);
void reset_workstation_clouds_for_testing();

}  // namespace korvane::cloud
