/*
 * Decides whether an address names this workstation's cloud by comparing parsed URLs, first with
 * the built-in address and then with a list that test programs fill. The built-in address is
 * parsed once, on first use, and does not change afterwards; the test list can change at any time,
 * so it is read and written only under its lock.
 */
#include "cloud/workstation_cloud.h"

#include <mutex>
#include <optional>
#include <vector>

namespace korvane::cloud {

namespace {

// User name and password count too: the same host with other credentials is another cloud.
bool same_cloud(const ApiBase& left, const ApiBase& right) {
  const common::Url& a = left.url();
  const common::Url& b = right.url();
  return a.scheme == b.scheme && a.username == b.username && a.password == b.password &&
         common::host_text(a) == common::host_text(b) && a.port == b.port && left.path() == right.path();
}

// A build whose address does not parse has no cloud: nothing is sent.
const std::optional<ApiBase>& built_cloud() {
  static const std::optional<ApiBase> base = []() -> std::optional<ApiBase> {
    auto parsed = parse_api_base(built_workstation_cloud_address());
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
  }();
  return base;
}

// The test programs' clouds; empty in the app.
struct TestClouds {
  std::mutex lock;
  std::vector<ApiBase> bases;
};

TestClouds& test_clouds() {
  static TestClouds clouds;
  return clouds;
}

}  // namespace

bool is_workstation_cloud(const ApiBase& base) {
  if (built_cloud() && same_cloud(base, *built_cloud())) return true;
  TestClouds& clouds = test_clouds();
  std::lock_guard guard(clouds.lock);
  for (const ApiBase& known : clouds.bases) {
    if (same_cloud(base, known)) return true;
  }
  return false;
}

bool add_workstation_cloud_for_testing(std::string_view address) {
  // Parsed before the lock is taken, so a refused address leaves the list untouched.
  auto base = parse_api_base(address);
  if (!base) return false;
  TestClouds& clouds = test_clouds();
  std::lock_guard guard(clouds.lock);
  clouds.bases.push_back(std::move(*base));
  return true;
}

void reset_workstation_clouds_for_testing() {
  TestClouds& clouds = test_clouds();
  std::lock_guard guard(clouds.lock);
  clouds.bases.clear();
}

}  // namespace korvane::cloud
