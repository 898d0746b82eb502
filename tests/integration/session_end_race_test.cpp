// A session that ends while the cloud is still answering its refresh stays
// ended: neither a command's refresh nor a restore writes anything of it
// again, whether the user signed out or another user signed in meanwhile.
#include <future>
#include <ostream>

#include "auth/authorized_request.h"
#include "auth/logout_desktop.h"
#include "auth/restore_session.h"
#include "session_fixture.h"

namespace korvane::auth {
namespace {

using namespace std::chrono_literals;
using testing::api_path;

const std::string kRefresh = api_path("auth/refresh");
const std::string kLogout = api_path("auth/logout");
const std::string kRooms = api_path("front-desk/rooms");

enum class Ender { SignOut, AnotherUsersSignIn };
enum class Refresher { Command, Restore };

struct Race {
  const char* name;
  Ender ender;
  Refresher refresher;

  friend void PrintTo(const Race& race, std::ostream* out) { *out << race.name; }
};

class SessionEndsWhileTheCloudAnswers : public testing::SessionTest, public ::testing::WithParamInterface<Race> {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    cloud_.serve_json("GET", kRooms, 200, R"({"rooms":[]})");
  }

  // What the refreshing side answered: a session or data (true), no session
  // (false), or its error.
  std::expected<bool, DesktopAuthError> refresh_through(Refresher refresher) {
    if (refresher == Refresher::Command) {
      auto rooms = testing::get_json(db(), vault(), base_url(), "front-desk/rooms");
      if (!rooms) return std::unexpected(rooms.error());
      return true;
    }
    auto restored = restore_desktop_session(db(), vault(), base_url());
    if (!restored) return std::unexpected(restored.error());
    return restored->has_value();
  }
};

TEST_P(SessionEndsWhileTheCloudAnswers, NothingOfTheEndedSessionIsWrittenAgain) {
  const Race race = GetParam();
  sign_in();
  const std::string spent_refresh = refresh_token();
  restart();  // nothing cached: the next command or restore refreshes first

  // The cloud rotates the tokens at once; its answer waits until released.
  cloud_.answer_late("POST", kRefresh, 0ms);
  auto refreshing = std::async(std::launch::async, [&] { return refresh_through(race.refresher); });
  ASSERT_TRUE(cloud_.wait_for_late("POST", kRefresh, 1, 10s));

  std::optional<std::string> successor_entry;
  std::optional<database::LocalSessionProfile> successor_profile;
  std::optional<std::string> successor_access;
  if (race.ender == Ender::SignOut) {
    const auto api = testing::api_base(base_url());
    ASSERT_TRUE(logout_desktop(db(), vault(), &api));
  } else {
    sign_in(testing::kCashierEmail, testing::kCashierPassword);
    successor_entry = session_entry();
    successor_profile = profile();
    successor_access = cached_access_token();
    ASSERT_TRUE(successor_entry && successor_profile && successor_access);
  }
  cloud_.release_hangs();

  const auto answered = refreshing.get();
  ASSERT_FALSE(answered) << "the ended session's refresh was answered as a success";
  EXPECT_EQ(answered.error(),
            (DesktopAuthError{"DESKTOP_AUTH_REQUIRED", "Sign in before using this desktop operation."}));
  EXPECT_EQ(cloud_.count("GET", kRooms), 0u);
  // The cloud is told to end the session its late answer handed out.
  const auto logouts = cloud_.requests_to("POST", kLogout);
  ASSERT_FALSE(logouts.empty());
  EXPECT_NE(logouts.back().cookie, cookie(kRefreshCookie, spent_refresh));

  if (race.ender == Ender::SignOut) {
    EXPECT_FALSE(session_entry());
    EXPECT_FALSE(profile());
    EXPECT_FALSE(cached_access_token());
    EXPECT_FALSE(verifier_entry());
    restart();
    const auto restored = restore_desktop_session(db(), vault(), base_url());
    ASSERT_TRUE(restored) << restored.error().code;
    EXPECT_FALSE(*restored) << "the signed-out session came back";
  } else {
    EXPECT_NE(logouts.back().cookie, cookie(kRefreshCookie, refresh_token()));
    EXPECT_EQ(session_entry(), successor_entry);
    EXPECT_EQ(profile(), successor_profile);
    EXPECT_EQ(cached_access_token(), successor_access);
    restart();
    const auto restored = restore_desktop_session(db(), vault(), base_url());
    ASSERT_TRUE(restored && *restored) << (restored ? "no session" : restored.error().code);
    EXPECT_EQ((*restored)->user.email, testing::kCashierEmail);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EndedOrReplaced, SessionEndsWhileTheCloudAnswers,
    ::testing::Values(Race{"SignOutDuringACommandsRefresh", Ender::SignOut, Refresher::Command},
                      Race{"SignOutDuringARestore", Ender::SignOut, Refresher::Restore},
                      Race{"AnotherSignInDuringACommandsRefresh", Ender::AnotherUsersSignIn, Refresher::Command},
                      Race{"AnotherSignInDuringARestore", Ender::AnotherUsersSignIn, Refresher::Restore}),
    [](const ::testing::TestParamInfo<Race>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::auth
