// Offline unlock and sign-out.
#include "auth/logout_desktop.h"
#include "auth/restore_session.h"
#include "auth/unlock_desktop.h"
#include "session_fixture.h"

namespace korvane::auth {
namespace {

using testing::api_path;
using testing::kManagerPassword;

const std::string kLogout = api_path("auth/logout");

class Unlock : public testing::SessionTest {
 protected:
  // No URL goes in, so an unlock depends only on the stored profile and the verifier in the vault.
  std::expected<DesktopSession, DesktopAuthError> unlock(std::string_view password) {
    return unlock_desktop(db(), vault(), password);
  }
};

TEST_F(Unlock, TheRightPasswordGivesAnOfflineSessionAndWritesNothing) {
  const DesktopSession signed_in = sign_in();
  age_profile(std::chrono::hours(11));
  const auto stored = profile();
  const auto access = cached_access_token();
  // Drops the requests made by sign_in(), so the empty log checked further down speaks for the
  // unlocks alone.
  cloud_.clear_log();

  const DesktopAuthError denied{"DESKTOP_UNLOCK_DENIED", "That password does not unlock this workstation."};
  EXPECT_EQ(unlock("wrong-password").error(), denied);
  // One trailing space is enough to be denied: the password is compared as given, without
  // trimming.
  EXPECT_EQ(unlock(std::string(kManagerPassword) + " ").error(), denied);
  const auto unlocked = unlock(kManagerPassword);  // no lock-out after failures
  ASSERT_TRUE(unlocked) << unlocked.error().code;
  DesktopSession expected = signed_in;
  expected.connection = SessionConnection::Offline;
  EXPECT_EQ(*unlocked, expected);

  EXPECT_TRUE(cloud_.requests().empty());
  // The stored validation time is part of this comparison. An unlock must not renew it, or
  // repeated unlocking would stretch the twelve hours without end.
  EXPECT_EQ(profile(), stored);
  EXPECT_EQ(cached_access_token(), access);
}

TEST_F(Unlock, TwelveHourRuleHoldsEvenWithTheCloudUp) {
  sign_in();
  age_profile(std::chrono::hours(13));
  EXPECT_EQ(unlock(kManagerPassword).error(),
            (DesktopAuthError{"DESKTOP_ONLINE_VERIFICATION_REQUIRED",
                              "Connect to the internet to verify this workstation session."}));
}

TEST_F(Unlock, EachMissingOrBrokenPieceHasItsOwnAnswer) {
  // Nobody has signed in yet, but the answer is about the empty password: that check comes before
  // the search for a verifier.
  EXPECT_EQ(unlock("").error(),
            (DesktopAuthError{"DESKTOP_UNLOCK_INVALID", "Enter your account password to unlock this workstation."}));
  EXPECT_EQ(unlock(kManagerPassword).error(),
            (DesktopAuthError{"DESKTOP_ONLINE_VERIFICATION_REQUIRED",
                              "Sign in online once to enable secure offline unlocking."}));

  sign_in();
  // The verifier from sign_in() is still there and the password is right, so the missing profile
  // is what gets reported.
  ASSERT_TRUE(database::clear_session_profile(db()));
  EXPECT_EQ(unlock(kManagerPassword).error(),
            (DesktopAuthError{"DESKTOP_AUTH_REQUIRED", "The saved session is no longer available. Sign in again."}));

  // The profile is still missing at this point, yet the broken verifier is reported: it is parsed
  // before the profile is looked up.
  put_entry(kUnlockVaultService, "plain text");
  EXPECT_EQ(unlock(kManagerPassword).error(),
            (DesktopAuthError{"DESKTOP_UNLOCK_INVALID",
                              "The saved workstation unlock verifier is invalid. Sign in again."}));

  // Failing to read the verifier and failing to open the vault have separate codes, and both come
  // ahead of the complaint about its contents.
  memory_vault().fail(kUnlockVaultService, {.read = true});
  EXPECT_EQ(unlock(kManagerPassword).error(),
            (DesktopAuthError{"DESKTOP_VAULT_READ_FAILED", "The workstation unlock verifier could not be read."}));
  memory_vault().fail(kUnlockVaultService, {.open = true});
  EXPECT_EQ(unlock(kManagerPassword).error(),
            (DesktopAuthError{"DESKTOP_VAULT_UNAVAILABLE",
                              "The operating system credential vault is unavailable for workstation locking."}));
}

TEST_F(Unlock, AnOverlongPasswordIsRefusedBeforeTheVerifierIsRead) {
  sign_in();
  const DesktopAuthError invalid{"DESKTOP_UNLOCK_INVALID", "Enter your account password to unlock this workstation."};
  const DesktopAuthError denied{"DESKTOP_UNLOCK_DENIED", "That password does not unlock this workstation."};
  struct Case {
    const char* what;
    std::string password;
    DesktopAuthError expected;
  };
  // The limit is 1024 bytes, inclusive. At 1024 the password is checked against the verifier and
  // denied; one byte more is refused as invalid input, as if nothing had been entered.
  const Case cases[] = {
      {"1024 bytes", std::string(1024, 'p'), denied},
      {"1025 bytes", std::string(1025, 'p'), invalid},
      {"10 MB", std::string(10 * 1024 * 1024, 'p'), invalid},
  };
  for (const Case& test : cases) EXPECT_EQ(unlock(test.password).error(), test.expected) << test.what;

  // A refused one never reaches the vault.
  memory_vault().fail(kUnlockVaultService, {.open = true});
  EXPECT_EQ(unlock(std::string(1025, 'p')).error(), invalid);
}

class SignOut : public testing::SessionTest {
 protected:
  std::expected<void, DesktopAuthError> logout(const std::string& url) {
    // A URL that does not parse becomes a null pointer, which tells logout_desktop there is no
    // cloud to call. The parsed value lives in this frame and outlasts the call.
    const auto api = cloud::parse_api_base(url);
    return logout_desktop(db(), vault(), api ? &*api : nullptr);
  }
  std::expected<void, DesktopAuthError> logout() { return logout(base_url()); }
};

TEST_F(SignOut, RemovesEverySessionPieceAndTellsTheCloud) {
  sign_in();
  // Read before the sign-out, which deletes it; the cookie sent to the cloud is compared with this
  // copy.
  const std::string refresh = refresh_token();
  ASSERT_TRUE(logout());
  const auto sent = cloud_.requests_to("POST", kLogout);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cookie, cookie(kRefreshCookie, refresh));
  EXPECT_FALSE(session_entry());
  EXPECT_FALSE(verifier_entry());
  EXPECT_FALSE(profile());
  EXPECT_FALSE(cached_access_token());
  EXPECT_EQ(linked_property(), testing::kSamplePropertyId);  // the link stays

  // The cloud ended that session too: a restore has nothing left.
  auto restored = restore_desktop_session(db(), vault(), base_url());
  ASSERT_TRUE(restored);
  EXPECT_FALSE(*restored);
  EXPECT_EQ(unlock_desktop(db(), vault(), kManagerPassword).error().message,
            "Sign in online once to enable secure offline unlocking.");

  // Twice in a row: null again, and no cloud call without a session.
  ASSERT_TRUE(logout());
  // Still one, from the first sign-out: without a session entry there is no refresh token to send.
  EXPECT_EQ(cloud_.count("POST", kLogout), 1u);
}

TEST_F(SignOut, WorksWithoutTheCloudOrWithAnyAnswer) {
  sign_in();
  // The cloud call is a courtesy: whether it cannot connect or gets a 500, the local pieces are
  // removed and the result is success.
  ASSERT_TRUE(logout(unreachable_url()));
  EXPECT_FALSE(session_entry());
  EXPECT_FALSE(profile());

  sign_in();
  cloud_.fail_with_status("POST", kLogout, 500, R"({"code":"BOOM","message":"Down."})");
  ASSERT_TRUE(logout());
  EXPECT_FALSE(verifier_entry());

  sign_in();
  ASSERT_TRUE(logout("not a url"));
  // The one request is from the 500 case above. The unreachable URL never got to this server, and
  // the unparsable one led to no call.
  EXPECT_EQ(cloud_.count("POST", kLogout), 1u);
  EXPECT_FALSE(session_entry());
}

TEST_F(SignOut, AnUnreadableEntryStopsItBeforeAnythingIsRemoved) {
  sign_in();
  // Valid JSON, but the token is a number and not a string, which counts as unreadable too.
  put_entry(kSessionVaultService, R"({"refreshToken":1})");
  EXPECT_EQ(logout().error(),
            (DesktopAuthError{"DESKTOP_SESSION_INVALID", "The saved desktop session is invalid. Sign in again."}));
  EXPECT_TRUE(session_entry());
  EXPECT_TRUE(verifier_entry());
  EXPECT_TRUE(profile());
  // The entry is read before the cloud is told and before any removal, so an error there leaves
  // everything as it was.
  EXPECT_EQ(cloud_.count("POST", kLogout), 0u);
}

TEST_F(SignOut, AFailingStepKeepsWhatComesAfterIt) {
  sign_in();
  // Removal runs in order: session entry and cached token, then verifier, then profile. A failure
  // at the verifier leaves it and the profile in place, while the first two are already gone.
  memory_vault().fail(kUnlockVaultService, {.remove = true});
  EXPECT_EQ(logout().error(),
            (DesktopAuthError{"DESKTOP_VAULT_DELETE_FAILED", "The workstation unlock verifier could not be removed."}));
  EXPECT_FALSE(session_entry());
  EXPECT_FALSE(cached_access_token());
  EXPECT_TRUE(verifier_entry());
  EXPECT_TRUE(profile());

  // An empty set of faults lets the vault work again. The next sign-out finds no session entry but
  // still has to clear the verifier and the profile.
  memory_vault().fail(kUnlockVaultService, {});
  ASSERT_TRUE(logout());  // repeatable
  EXPECT_FALSE(verifier_entry());
  EXPECT_FALSE(profile());
}

}  // namespace
}  // namespace korvane::auth
