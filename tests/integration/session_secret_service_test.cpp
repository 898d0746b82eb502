// The session commands with the real Secret Service behind the vault
// (gnome-keyring in the private session of scripts/with-test-session).
#include "auth/authorized_request.h"
#include "auth/logout_desktop.h"
#include "auth/restore_session.h"
#include "auth/unlock_desktop.h"
#include "session_fixture.h"

namespace korvane::auth {
namespace {

using testing::api_path;
using testing::get_json;
using testing::patch_json;
using testing::post_json;
using testing::kManagerPassword;

class SecretServiceSession : public testing::SecretServiceSessionTest {};

TEST_F(SecretServiceSession, SignInRestoreUnlockAndSignOut) {
  const cloud::ApiBase api = testing::api_base(base_url());
  const DesktopSession signed_in = sign_in();
  const auto entry = session_entry();
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->starts_with(R"({"refreshToken":")"));
  ASSERT_TRUE(verifier_entry());

  // Empties the access token cache, so the restore has to read the refresh token back from the
  // keyring.
  restart();
  const auto restored = restore_desktop_session(db(), vault(), base_url());
  ASSERT_TRUE(restored && *restored) << (restored ? "no session" : restored.error().code);
  EXPECT_EQ(**restored, signed_in);
  EXPECT_NE(session_entry(), entry);  // the rotated refresh token was saved

  EXPECT_EQ(unlock_desktop(db(), vault(), "not the password").error().code, "DESKTOP_UNLOCK_DENIED");
  // Offline although the cloud is up: unlock takes no URL and works from the store and the vault
  // alone.
  EXPECT_EQ(unlock_desktop(db(), vault(), kManagerPassword).value().connection, SessionConnection::Offline);

  ASSERT_TRUE(logout_desktop(db(), vault(), &api));
  EXPECT_FALSE(session_entry());
  EXPECT_FALSE(verifier_entry());
  EXPECT_FALSE(profile());
  // Signing out with nothing left to remove must succeed as well.
  ASSERT_TRUE(logout_desktop(db(), vault(), &api));
}

TEST_F(SecretServiceSession, AnOlderEntryWithTheAccessTokenIsMigratedInTheKeyring) {
  sign_in();
  const std::string refresh = refresh_token();
  const std::string access = cached_access_token().value();
  // The older entry format holds both tokens. After the restart below, the access token can come
  // from nowhere but this entry.
  put_entry(kSessionVaultService, R"({"accessToken":")" + access + R"(","refreshToken":")" + refresh + R"("})");
  restart();

  const std::string rooms = api_path("front-desk/rooms");
  cloud_.serve_json("GET", rooms, 200, "[]");
  // The migrated access token is used at once: no refresh.
  ASSERT_TRUE(load_session_secret(vault(), device_id_));
  ASSERT_TRUE(get_json(db(), vault(), base_url(), "front-desk/rooms"));
  EXPECT_EQ(cloud_.count("POST", api_path("auth/refresh")), 0u);
  // Loading moved the access token into the cache and rewrote the entry with the refresh token
  // alone, unchanged.
  EXPECT_EQ(session_entry(), R"({"refreshToken":")" + refresh + R"("})");
}

TEST_F(SecretServiceSession, ARefreshTokenTooLongForTheVaultIsRefusedAndTheCacheKept) {
  set_cached_access_token("earlier");
  // The JSON around the token, {"refreshToken":""}, takes 19 bytes. A token of 1262 makes an entry
  // of 1281 and is refused; 1261 makes exactly 1280 and fits.
  EXPECT_EQ(store_session_secret(vault(), device_id_, SessionTokens("later", std::string(1262, 'x'))).error().code,
            "DESKTOP_VAULT_WRITE_FAILED");
  // The cache changes only after the vault has accepted the entry. In the other order, a failed
  // write would leave "later" cached beside an older refresh token.
  EXPECT_EQ(cached_access_token(), "earlier");
  ASSERT_TRUE(save_session_secret(vault(), device_id_, std::string(1261, 'x')));
  EXPECT_EQ(session_entry()->size(), 1280u);
  ASSERT_TRUE(delete_session_secret(vault(), device_id_));
}

}  // namespace
}  // namespace korvane::auth
