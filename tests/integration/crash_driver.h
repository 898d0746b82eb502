#pragma once
// What the crash tests share: the driver program they start and kill, the
// session it needs, and the seeded randomness that picks the kill points.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "support/loopback_only.h"

namespace korvane::testing {

// The driver opens stores with the real Secret Service: the data key must
// outlive each killed process.
inline bool in_crash_test_session() {
  const char* marker = std::getenv("KORVANE_TEST_SECRET_SERVICE");
  return marker != nullptr && std::string_view(marker) == "1" && std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
}

inline std::filesystem::path sync_driver() { return KORVANE_SYNC_DRIVER; }

// Only loopback: no proxy from the environment may get between the driver
// and the fake cloud.
inline std::map<std::string, std::optional<std::string>> driver_environment() {
  std::map<std::string, std::optional<std::string>> env;
  for (const char* name : kProxyVariables) env[name] = std::nullopt;
  return env;
}

// The kill points come from a fixed seed, printed so a failing run can be
// replayed; KORVANE_CRASH_SEED picks another one.
inline std::mt19937 seeded_random(std::uint32_t fixed_seed) {
  std::uint32_t seed = fixed_seed;
  if (const char* chosen = std::getenv("KORVANE_CRASH_SEED")) seed = static_cast<std::uint32_t>(std::strtoul(chosen, nullptr, 10));
  std::printf("[ crash seed ] %u (set KORVANE_CRASH_SEED to replay another)\n", seed);
  std::fflush(stdout);
  ::testing::Test::RecordProperty("crash_seed", std::to_string(seed));
  return std::mt19937(seed);
}

}  // namespace korvane::testing
