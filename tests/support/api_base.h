#pragma once
// Base addresses for tests: the typed form for calls below the command edge,
// and the fake clouds that stand in for this workstation's own cloud.
#include <gtest/gtest.h>

#include <string_view>

#include "cloud/api_address.h"
#include "cloud/workstation_cloud.h"

namespace korvane::testing {

// `text` as a checked base address; the test's own addresses are always good.
inline cloud::ApiBase api_base(std::string_view text) { return cloud::parse_api_base(text).value(); }

// The fake cloud (or closed port) at `address` counts as this workstation's
// cloud from now until the fixture's tear-down resets the list with
// cloud::reset_workstation_clouds_for_testing().
inline void serve_as_workstation_cloud(std::string_view address) {
  EXPECT_TRUE(cloud::add_workstation_cloud_for_testing(address)) << address;
}

}  // namespace korvane::testing
