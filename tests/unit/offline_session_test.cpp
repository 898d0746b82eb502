/*
 * Checks the time rules behind working offline: how old a stored validation may be, and how the
 * system clock becomes whole Unix seconds. A stored profile is restored against a fixed present
 * time, so the results don't depend on when the tests run. The profile carries its validation time
 * as text, which has to be parsed before its age can be judged.
 */
#include <gtest/gtest.h>

#include "auth/restore_session.h"
#include "auth/unix_clock.h"

namespace korvane::auth {
namespace {

constexpr std::uint64_t kNow = 1'750'000'000;

database::LocalSessionProfile validated_at(std::string at) {
  return database::LocalSessionProfile{"u-1", "ana@hotel.test", "Ana", "Silva", "p-1", "Harbour", "EUR", "Europe/Lisbon",
                             {"CASHIER"}, {"pos.create_order"}, std::move(at)};
}

TEST(OfflineSession, AcceptedUpToTwelveHoursAfterTheLastValidation) {
  // Unreadable times get the same error as expired ones, so the caller has one outcome to handle:
  // verify online.
  const DesktopAuthError too_old{"DESKTOP_ONLINE_VERIFICATION_REQUIRED",
                                 "Connect to the internet to verify this workstation session."};
  struct Case {
    std::string last_validated_at;
    bool accepted;
  };
  // Twelve hours are 12 * 60 * 60 = 43200 seconds, and that bound is inclusive: 43201 is refused.
  // A leading plus is read, but a sign of minus, a fraction or a letter O among the digits is not.
  // The last value, 10 to the 20th, is beyond 64 bits.
  const Case cases[] = {
      {std::to_string(kNow - 43200), true},
      {std::to_string(kNow - 43201), false},
      {std::to_string(kNow), true},
      {"+" + std::to_string(kNow - 60), true},
      {std::to_string(kNow + 10'000'000), true},  // clock set back: still accepted
      {"", false},
      {"-5", false},
      {std::to_string(kNow) + ".5", false},
      {"17500O0000", false},
      {"100000000000000000000", false},
  };
  for (const Case& test : cases) {
    auto session = restore_offline_session_at(validated_at(test.last_validated_at), kNow);
    if (test.accepted) {
      ASSERT_TRUE(session) << test.last_validated_at;
      EXPECT_EQ(session->connection, SessionConnection::Offline);
      EXPECT_EQ(session->user.id, "u-1");
      EXPECT_EQ(session->property.name, "Harbour");
      EXPECT_EQ(session->permissions, (std::vector<std::string>{"pos.create_order"}));
    } else {
      ASSERT_FALSE(session) << test.last_validated_at;
      EXPECT_EQ(session.error(), too_old) << test.last_validated_at;
    }
  }
}

TEST(UnixClock, WholeSecondsSince1970AndNothingBefore) {
  using std::chrono::system_clock;
  const system_clock::time_point epoch{};
  EXPECT_EQ(unix_seconds_at(epoch).value(), 0u);
  // Part seconds are dropped, not rounded: 1999 ms gives 1.
  EXPECT_EQ(unix_seconds_at(epoch + std::chrono::milliseconds(1999)).value(), 1u);
  const auto before = unix_seconds_at(epoch - std::chrono::seconds(1));
  ASSERT_FALSE(before);
  EXPECT_EQ(before.error(), (DesktopAuthError{"DESKTOP_CLOCK_INVALID",
                                              "This computer's clock is invalid. Correct it before signing in."}));
  // Cutting this to whole seconds toward zero would give 0, the epoch itself, so it must be
  // refused as a time before it.
  EXPECT_FALSE(unix_seconds_at(epoch - std::chrono::nanoseconds(1)));
}

}  // namespace
}  // namespace korvane::auth
