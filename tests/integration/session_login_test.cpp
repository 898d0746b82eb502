// Sign-in against the fake cloud over loopback.
#include <nlohmann/json.hpp>

#include "auth/session_vault.h"
#include "session_fixture.h"

namespace korvane::auth {
namespace {

using testing::kBartenderEmail;
using testing::kBartenderPassword;
using testing::kManagerEmail;
using testing::kManagerPassword;
using testing::kOtherAdminEmail;
using testing::kOtherAdminPassword;
using testing::kSamplePropertyId;
using testing::api_path;

const std::string kLogin = api_path("auth/login");
const std::string kLogout = api_path("auth/logout");

class SignIn : public testing::SessionTest {};

TEST_F(SignIn, LeavesProfileVaultEntriesAndCacheAndLinksTheWorkstation) {
  const auto session = login_desktop(db(), vault(), base_url(), "  Manager@HarbourView.TEST ", kManagerPassword, false);
  ASSERT_TRUE(session) << session.error().code;
  EXPECT_EQ(session->connection, SessionConnection::Online);
  EXPECT_EQ(session->user.email, kManagerEmail);
  EXPECT_EQ(session->property.id, kSamplePropertyId);
  EXPECT_EQ(session->roles, (std::vector<std::string>{"GENERAL_MANAGER"}));

  // What reached the cloud: the normalised e-mail, the password as typed, no
  // cookie, JSON, our user agent.
  const auto sent = cloud_.requests_to("POST", kLogin);
  ASSERT_EQ(sent.size(), 1u);
  const auto body = nlohmann::json::parse(sent[0].body);
  EXPECT_EQ(body["email"], kManagerEmail);
  EXPECT_EQ(body["password"], kManagerPassword);
  EXPECT_EQ(body["rememberDevice"], false);
  EXPECT_EQ(body["desktopDeviceId"], device_id_);
  EXPECT_EQ(body["desktopPlatform"], "windows");
  EXPECT_EQ(body["desktopAppVersion"], "0.1.10");
  EXPECT_TRUE(body["desktopDeviceName"].is_string());
  EXPECT_EQ(sent[0].cookie, "");
  EXPECT_EQ(sent[0].content_type.value_or(""), "application/json");
  EXPECT_EQ(sent[0].user_agent, "Korvane-ERP-Desktop/0.1 device/" + device_id_);

  // rememberDevice false still saves everything.
  const auto stored = profile();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->email, kManagerEmail);
  EXPECT_EQ(stored->property_id, kSamplePropertyId);
  EXPECT_NEAR(static_cast<double>(read_last_validated_at(stored->last_validated_at)),
              static_cast<double>(current_unix_seconds().value()), 5.0);
  const auto entry = session_entry();
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->starts_with(R"({"refreshToken":")")) << *entry;
  EXPECT_EQ(entry->find("accessToken"), std::string::npos);
  ASSERT_TRUE(cached_access_token());
  EXPECT_EQ(entry->find(*cached_access_token()), std::string::npos);
  const auto verifier = verifier_entry();
  ASSERT_TRUE(verifier);
  EXPECT_TRUE(verify_unlock_password(*verifier, kManagerPassword));
  EXPECT_EQ(linked_property(), kSamplePropertyId);
}

TEST_F(SignIn, PasswordLengthIsCountedInBytesBeforeAnythingIsSent) {
  const DesktopAuthError invalid{"DESKTOP_LOGIN_INVALID", "Enter a valid work email and password."};
  EXPECT_EQ(login_desktop(db(), vault(), base_url(), kManagerEmail, "1234567", true).error(), invalid);
  EXPECT_EQ(login_desktop(db(), vault(), base_url(), " \t\u3000", kManagerPassword, true).error(), invalid);
  EXPECT_EQ(cloud_.count("POST", kLogin), 0u);

  // Eight bytes pass locally, four two-byte characters as well; the cloud decides.
  for (const char* password : {"12345678", "\u00e9\u00e9\u00e9\u00e9"}) {
    const auto refused = login_desktop(db(), vault(), base_url(), kManagerEmail, password, true);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), (DesktopAuthError{"AUTH_INVALID_CREDENTIALS", "The email or password is incorrect."}));
  }
  EXPECT_EQ(cloud_.count("POST", kLogin), 2u);
  EXPECT_EQ(nlohmann::json::parse(cloud_.requests_to("POST", kLogin)[1].body)["password"], "\u00e9\u00e9\u00e9\u00e9");
  EXPECT_FALSE(profile());
  EXPECT_FALSE(session_entry());
}

std::string repeated(std::string_view text, std::size_t count) {
  std::string result;
  for (std::size_t i = 0; i < count; ++i) result += text;
  return result;
}

TEST_F(SignIn, OverlongCredentialsAreRefusedBeforeAnythingIsSent) {
  const std::string domain = "@harbourview.test";
  const std::string local_part(254 - domain.size(), 'a');
  struct Case {
    const char* what;
    std::string email;
    std::string password;
    bool reaches_cloud;
  };
  const Case cases[] = {
      {"a password of 1024 bytes", kManagerEmail, std::string(1024, 'p'), true},
      {"a password of 512 two-byte characters", kManagerEmail, repeated("\u00e9", 512), true},
      {"a password of 1025 bytes", kManagerEmail, std::string(1025, 'p'), false},
      {"a password of 513 two-byte characters", kManagerEmail, repeated("\u00e9", 513), false},
      {"a password of 10 MB", kManagerEmail, std::string(10 * 1024 * 1024, 'p'), false},
      {"an e-mail of 254 bytes", local_part + domain, kManagerPassword, true},
      {"an e-mail of 254 bytes once trimmed and in lower case", "  " + repeated("A", local_part.size()) + domain + "\t",
       kManagerPassword, true},
      {"an e-mail of 255 bytes", "a" + local_part + domain, kManagerPassword, false},
      {"an e-mail of 10 MB", std::string(10 * 1024 * 1024, 'a') + domain, kManagerPassword, false},
  };
  for (const Case& test : cases) {
    cloud_.clear_log();
    const auto answer = login_desktop(db(), vault(), base_url(), test.email, test.password, true);
    ASSERT_FALSE(answer) << test.what;
    if (test.reaches_cloud) {
      EXPECT_EQ(answer.error().code, "AUTH_INVALID_CREDENTIALS") << test.what;
      EXPECT_EQ(cloud_.count("POST", kLogin), 1u) << test.what;
    } else {
      EXPECT_EQ(answer.error(), (DesktopAuthError{"DESKTOP_LOGIN_INVALID", "Enter a valid work email and password."}))
          << test.what;
      EXPECT_TRUE(cloud_.requests().empty()) << test.what;
    }
  }
  EXPECT_FALSE(profile());
  EXPECT_FALSE(session_entry());
}

TEST_F(SignIn, RefusalsPassTheCloudsCodeAndMessageThrough) {
  struct Case {
    std::string body;
    DesktopAuthError expected;
  };
  const Case cases[] = {
      {R"({"message":"This account is locked."})", {"DESKTOP_LOGIN_FAILED", "This account is locked."}},
      {R"({"code":"ACCOUNT_LOCKED"})", {"ACCOUNT_LOCKED", "The cloud request could not be completed."}},
      {"not json", {"DESKTOP_LOGIN_FAILED", "The cloud request could not be completed."}},
  };
  for (const Case& test : cases) {
    cloud_.fail_with_status("POST", kLogin, 401, test.body);
    const auto refused = login_desktop(db(), vault(), base_url(), kManagerEmail, kManagerPassword, true);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), test.expected);
  }
  EXPECT_EQ(cloud_.count("POST", kLogout), 0u);
  EXPECT_FALSE(profile());
}

TEST_F(SignIn, UnreachableCloud) {
  const auto unreachable = login_desktop(db(), vault(), unreachable_url(), kManagerEmail, kManagerPassword, true);
  EXPECT_EQ(unreachable.error(),
            (DesktopAuthError{"DESKTOP_CLOUD_UNREACHABLE",
                              "The cloud cannot be reached. First-time sign-in requires internet access."}));
  cloud_.close_connection("POST", kLogin);
  EXPECT_EQ(login_desktop(db(), vault(), base_url(), kManagerEmail, kManagerPassword, true).error().code,
            "DESKTOP_CLOUD_UNREACHABLE");
  EXPECT_FALSE(profile());
}

TEST_F(SignIn, FirstSignInNeedsAnAdministratorAndEndsTheCloudSessionOtherwise) {
  const auto refused = login_desktop(db(), vault(), base_url(), kBartenderEmail, kBartenderPassword, true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (DesktopAuthError{"DESKTOP_ADMIN_REQUIRED",
                                               "An administrator must sign in once to approve this workstation."}));
  const auto logouts = cloud_.requests_to("POST", kLogout);
  ASSERT_EQ(logouts.size(), 1u);
  EXPECT_TRUE(logouts[0].cookie.starts_with("vardeliqo_refresh=")) << logouts[0].cookie;
  EXPECT_FALSE(linked_property());
  EXPECT_FALSE(profile());
  EXPECT_FALSE(session_entry());
  EXPECT_FALSE(verifier_entry());
  EXPECT_FALSE(cached_access_token());

  // Once a manager approved the workstation, staff of the same hotel sign in;
  // another hotel's administrator does not.
  sign_in();
  EXPECT_EQ(sign_in(kBartenderEmail, kBartenderPassword).roles, (std::vector<std::string>{"BARTENDER"}));
  EXPECT_EQ(profile()->email, kBartenderEmail);
  const auto other = login_desktop(db(), vault(), base_url(), kOtherAdminEmail, kOtherAdminPassword, true);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().code, "DESKTOP_PROPERTY_MISMATCH");
  EXPECT_EQ(other.error().message,
            "This workstation is linked to another hotel. Ask an administrator to use the correct account.");
  EXPECT_EQ(cloud_.count("POST", kLogout), 2u);
  EXPECT_EQ(profile()->email, kBartenderEmail);  // the earlier session stays
  EXPECT_EQ(linked_property(), kSamplePropertyId);
}

TEST_F(SignIn, SettingsManageAloneMayApproveButNotInAnotherCase) {
  cloud_.update_user(kBartenderEmail, [](testing::CloudUser& user) { user.permissions = {"Settings.manage"}; });
  EXPECT_EQ(login_desktop(db(), vault(), base_url(), kBartenderEmail, kBartenderPassword, true).error().code,
            "DESKTOP_ADMIN_REQUIRED");
  cloud_.update_user(kBartenderEmail, [](testing::CloudUser& user) { user.permissions = {"x", "settings.manage"}; });
  sign_in(kBartenderEmail, kBartenderPassword);
  EXPECT_EQ(linked_property(), kSamplePropertyId);
}

TEST_F(SignIn, AReplyWithoutBothCookiesOrWithoutASessionSavesNothingAndTellsNoOne) {
  cloud_.fail_with_status("POST", kLogin, 200, R"({"user":{}})");
  EXPECT_EQ(login_desktop(db(), vault(), base_url(), kManagerEmail, kManagerPassword, true).error(),
            (DesktopAuthError{"DESKTOP_SESSION_INVALID", "The cloud did not return a complete desktop session."}));

  testing::ScriptedAnswer no_session{testing::ScriptedAnswer::Kind::Reply, 200, R"({"user":{}})"};
  no_session.headers = {{"Set-Cookie", "vardeliqo_access=a"}, {"Set-Cookie", "vardeliqo_refresh=r"}};
  cloud_.script("POST", kLogin, no_session);
  EXPECT_EQ(login_desktop(db(), vault(), base_url(), kManagerEmail, kManagerPassword, true).error(),
            (DesktopAuthError{"DESKTOP_SESSION_INVALID", "The cloud returned an invalid account session."}));

  EXPECT_EQ(cloud_.count("POST", kLogout), 0u);
  EXPECT_FALSE(profile());
  EXPECT_FALSE(session_entry());
  EXPECT_FALSE(linked_property());
}

TEST_F(SignIn, AVerifierThatCannotBeWrittenUndoesEverythingAndEndsTheCloudSessionOnce) {
  memory_vault().fail(kUnlockVaultService, {.write = true});
  const auto failed = login_desktop(db(), vault(), base_url(), kManagerEmail, kManagerPassword, true);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), (DesktopAuthError{"DESKTOP_VAULT_WRITE_FAILED",
                                              "The workstation unlock verifier could not be saved securely."}));
  EXPECT_FALSE(profile());
  EXPECT_FALSE(session_entry());
  EXPECT_FALSE(cached_access_token());
  EXPECT_EQ(cloud_.count("POST", kLogout), 1u);
  EXPECT_EQ(linked_property(), kSamplePropertyId);  // a link stays
}

TEST_F(SignIn, ASessionEntryThatCannotBeWrittenClearsTheProfileAndEndsTheCloudSession) {
  memory_vault().fail(kSessionVaultService, {.write = true});
  const auto failed = login_desktop(db(), vault(), base_url(), kManagerEmail, kManagerPassword, true);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, "DESKTOP_VAULT_WRITE_FAILED");
  EXPECT_EQ(failed.error().message, "The session could not be saved to the operating system credential vault.");
  EXPECT_FALSE(profile());
  EXPECT_FALSE(cached_access_token());
  EXPECT_FALSE(verifier_entry());
  EXPECT_EQ(cloud_.count("POST", kLogout), 1u);
}

}  // namespace
}  // namespace korvane::auth
