// Session restore at start-up: online through auth/me or a refresh, offline
// within 12 hours, and what each outcome leaves behind.
#include "auth/restore_session.h"

#include <chrono>
#include <future>
#include <thread>

#include "session_fixture.h"

namespace korvane::auth {
namespace {

using testing::api_path;
using testing::kSamplePropertyId;

const std::string kRefresh = api_path("auth/refresh");
const std::string kMe = api_path("auth/me");

class RestoreSession : public testing::SessionTest {
 protected:
  // Two levels of result: the expected carries a failure, the optional inside it says whether a
  // session exists. Success with an empty optional means "signed out", so callers test both
  // levels, outer first; dereferencing an expected that holds an error is undefined.
  std::expected<std::optional<DesktopSession>, DesktopAuthError> restore(const std::string& url) {
    return restore_desktop_session(db(), vault(), url);
  }
  std::expected<std::optional<DesktopSession>, DesktopAuthError> restore() { return restore(base_url()); }
};

TEST_F(RestoreSession, AfterARestartTheSessionComesBackOnlineThroughARefresh) {
  const DesktopSession signed_in = sign_in();
  const std::string old_refresh = refresh_token();
  restart();
  // Thirty hours is far past the twelve-hour offline limit, so success below shows that an online
  // answer counts whatever the age of the profile.
  age_profile(std::chrono::hours(30));  // age only matters offline

  const auto restored = restore();
  ASSERT_TRUE(restored) << restored.error().code;
  ASSERT_TRUE(*restored);
  EXPECT_EQ(**restored, signed_in);
  // The restart emptied the access token cache, so there is nothing to show auth/me and restore
  // goes straight to the refresh.
  EXPECT_EQ(cloud_.count("POST", kRefresh), 1u);
  EXPECT_EQ(cloud_.count("GET", kMe), 0u);
  EXPECT_NE(refresh_token(), old_refresh);
  EXPECT_TRUE(cached_access_token());
  // The validation time moves from thirty hours ago to now, which opens a new offline window. Five
  // seconds of slack cover the time between the stamp and this read.
  EXPECT_NEAR(static_cast<double>(read_last_validated_at(profile()->last_validated_at)),
              static_cast<double>(current_unix_seconds().value()), 5.0);
}

// The page restores by itself at start while another restore (or a command's
// refresh) may already be under way: the refresh token is spent once.
class RestoreSessionAtOnce : public RestoreSession {};

TEST_F(RestoreSessionAtOnce, TwoRestoresSpendTheRefreshTokenOnceAndBothComeBackOnline) {
  const DesktopSession signed_in = sign_in();
  restart();
  // Holding the answer keeps the first restore in the middle of its refresh. The second starts
  // only once that request has arrived, so the two are certain to overlap.
  cloud_.hold("POST", kRefresh);
  // std::launch::async forces a thread of its own. A deferred future would not run until get(),
  // and the wait for the held request would run out.
  auto first = std::async(std::launch::async, [this] { return restore(); });
  ASSERT_TRUE(cloud_.wait_for_held("POST", kRefresh, 1, std::chrono::seconds(10)));
  auto second = std::async(std::launch::async, [this] { return restore(); });
  // Time for the second to reach the cloud as well, were nothing stopping it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Must come before the get() calls: the first restore cannot finish while its answer is held.
  cloud_.release("POST", kRefresh);

  for (auto* restored : {&first, &second}) {
    const auto answer = restored->get();
    ASSERT_TRUE(answer) << answer.error().code;
    ASSERT_TRUE(*answer) << "the session was ended";
    EXPECT_EQ(**answer, signed_in);
  }
  EXPECT_EQ(cloud_.count("POST", kRefresh), 1u);
  EXPECT_TRUE(session_entry());
  EXPECT_TRUE(profile());
}

// There is no restart here, so the access token cached by sign_in() is still at hand and auth/me
// can answer without spending the refresh token.
TEST_F(RestoreSession, WithACachedTokenAuthMeValidatesAndNothingRotates) {
  sign_in();
  const std::string refresh = refresh_token();
  const std::string access = cached_access_token().value();
  // The cloud renamed the user meanwhile: the profile takes it over.
  cloud_.update_user(testing::kManagerEmail, [](testing::CloudUser& user) { user.last_name = "Silva-Reis"; });

  const auto restored = restore();
  ASSERT_TRUE(restored && *restored);
  EXPECT_EQ((*restored)->connection, SessionConnection::Online);
  EXPECT_EQ(cloud_.requests_to("GET", kMe).at(0).cookie, cookie(kAccessCookie, access));
  EXPECT_EQ(cloud_.count("POST", kRefresh), 0u);
  EXPECT_EQ(refresh_token(), refresh);
  EXPECT_EQ(cached_access_token(), access);
  EXPECT_EQ(profile()->last_name, "Silva-Reis");
}

TEST_F(RestoreSession, AuthMeRefusedWith401IsFollowedByOneRefresh) {
  sign_in();
  // Only the access token goes stale; the refresh token still works. The 401 therefore leads to
  // one refresh, and auth/me is not asked again afterwards.
  cloud_.expire_access_tokens();
  const auto restored = restore();
  ASSERT_TRUE(restored && *restored);
  EXPECT_EQ((*restored)->connection, SessionConnection::Online);
  EXPECT_EQ(cloud_.count("GET", kMe), 1u);
  EXPECT_EQ(cloud_.count("POST", kRefresh), 1u);
}

TEST_F(RestoreSession, ARefreshTokenTheCloudNoLongerAcceptsEndsTheSession) {
  sign_in();
  restart();
  cloud_.revoke_refresh_tokens();
  const auto restored = restore();
  // A refused refresh token is an outcome, not a failure: the call succeeds with an empty
  // optional, and session entry, profile and cached token go together.
  ASSERT_TRUE(restored) << restored.error().code;
  EXPECT_FALSE(*restored);
  EXPECT_EQ(cloud_.count("POST", kRefresh), 2u);  // first attempt, then the second
  EXPECT_FALSE(session_entry());
  EXPECT_FALSE(profile());
  EXPECT_FALSE(cached_access_token());
  EXPECT_TRUE(verifier_entry());  // the unlock verifier stays
  EXPECT_EQ(linked_property(), kSamplePropertyId);
}

TEST_F(RestoreSession, OtherRefusalsAndBrokenAnswersKeepEverything) {
  sign_in();
  // Copies taken before the failures, so the end of the test compares contents and not mere
  // presence: a rotated token or a changed profile would show.
  const auto entry = session_entry();
  const auto stored = profile();
  const DesktopAuthError failed{"DESKTOP_SESSION_INVALID", "The desktop session could not be restored."};

  // A 500 is not treated like a 401. Were it followed by a refresh, that refresh would succeed and
  // a session would come back instead of this error.
  cloud_.fail_with_status("GET", kMe, 500, R"({"code":"BOOM","message":"Down."})");
  EXPECT_EQ(restore().error(), failed);
  cloud_.fail_with_status("GET", kMe, 200, R"({"user":null})");
  EXPECT_EQ(restore().error(), failed);
  restart();  // the refresh's refusals from here
  // A 403 with its own code does not end the session the way a revoked token does: restore reports
  // an error and keeps the entry.
  cloud_.fail_with_status("POST", kRefresh, 403, R"({"code":"DEVICE_BLOCKED","message":"Blocked."})");
  EXPECT_EQ(restore().error(), failed);
  // Status 200 alone is not enough. Without cookies there are no new tokens to save, so the old
  // ones must stay.
  cloud_.fail_with_status("POST", kRefresh, 200, "{}");  // no cookies
  EXPECT_EQ(restore().error(), failed);

  EXPECT_EQ(session_entry(), entry);
  EXPECT_EQ(profile(), stored);
}

TEST_F(RestoreSession, OfflineTheProfileServesForTwelveHours) {
  const DesktopSession signed_in = sign_in();
  restart();
  const std::string offline_url = unreachable_url();

  // Eleven hours is inside the window and thirteen outside. Within it the stored profile comes
  // back unchanged except for the connection, which reads Offline.
  age_profile(std::chrono::hours(11));
  const auto restored = restore(offline_url);
  ASSERT_TRUE(restored && *restored);
  DesktopSession expected = signed_in;
  expected.connection = SessionConnection::Offline;
  EXPECT_EQ(**restored, expected);

  age_profile(std::chrono::hours(13));
  EXPECT_EQ(restore(offline_url).error(),
            (DesktopAuthError{"DESKTOP_ONLINE_VERIFICATION_REQUIRED",
                              "Connect to the internet to verify this workstation session."}));
  // Nothing was cleared by either.
  EXPECT_TRUE(session_entry());
  EXPECT_TRUE(profile());
}

TEST_F(RestoreSession, OfflineNeedsNoBindingCheck) {
  sign_in();
  restart();
  // The profile names another hotel; only an online answer is checked.
  auto stored = profile().value();
  stored.property_id = testing::kOtherPropertyId;
  ASSERT_TRUE(database::save_session_profile(db(), stored));
  // A connection closed without an answer counts as being offline, not as a refusal, so restore
  // serves the stored profile with the changed hotel id.
  cloud_.close_connection("POST", kRefresh);
  const auto restored = restore();
  ASSERT_TRUE(restored && *restored);
  EXPECT_EQ((*restored)->property.id, testing::kOtherPropertyId);
}

TEST_F(RestoreSession, AnOnlineSessionOfAnotherHotelIsRefused) {
  sign_in();
  // The cached access token is still good, so auth/me answers with the new hotel and the mismatch
  // is found online. The session entry survives the refusal.
  cloud_.update_user(testing::kManagerEmail,
                     [](testing::CloudUser& user) { user.property_id = testing::kOtherPropertyId; });
  EXPECT_EQ(restore().error().code, "DESKTOP_PROPERTY_MISMATCH");
  EXPECT_TRUE(session_entry());
}

TEST_F(RestoreSession, NoSessionEntryAnswersNullAndAnEntryWithoutProfileIsDropped) {
  auto nothing = restore();
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(*nothing);

  sign_in();
  // Leaves a session entry with no profile beside it. Restore drops the entry and the cached token
  // without contacting the refresh endpoint, and answers as if signed out.
  ASSERT_TRUE(database::clear_session_profile(db()));
  auto dropped = restore();
  ASSERT_TRUE(dropped);
  EXPECT_FALSE(*dropped);
  EXPECT_FALSE(session_entry());
  EXPECT_FALSE(cached_access_token());
  EXPECT_TRUE(verifier_entry());
  EXPECT_TRUE(cloud_.requests_to("POST", kRefresh).empty());
}

TEST_F(RestoreSession, AnUnreadableSessionEntryIsReportedAndKept) {
  // Text that is not JSON is an error, unlike a missing entry, and it stays in the vault exactly
  // as it was.
  put_entry(kSessionVaultService, "{not json");
  EXPECT_EQ(restore().error(),
            (DesktopAuthError{"DESKTOP_SESSION_INVALID", "The saved desktop session is invalid. Sign in again."}));
  EXPECT_EQ(session_entry(), "{not json");
}

TEST_F(RestoreSession, ACloudThatNeverAnswersFallsBackToOfflineAfterTheTimeOut) {
  sign_in();
  restart();
  // The request is taken but never answered, so only restore's own time-out ends the wait. The
  // fresh sign-in keeps the profile well inside the offline window.
  cloud_.hang("POST", kRefresh);
  const auto restored = restore();
  // The message asks for error() only when there is one, as reading it from an expected that holds
  // a value is undefined.
  ASSERT_TRUE(restored && *restored) << (restored ? "" : restored.error().code);
  EXPECT_EQ((*restored)->connection, SessionConnection::Offline);
}

}  // namespace
}  // namespace korvane::auth
