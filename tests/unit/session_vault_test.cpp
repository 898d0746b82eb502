#include "auth/session_vault.h"

#include <gtest/gtest.h>

#include "support/memory_vault.h"

namespace korvane::auth {
namespace {

constexpr std::string_view kDevice = "0f8e1c2a-3b4d-4e5f-8a9b-1c2d3e4f5a6b";

class SessionVault : public ::testing::Test {
 protected:
  void SetUp() override { set_cached_access_token(std::nullopt); }
  void TearDown() override { set_cached_access_token(std::nullopt); }

  std::optional<std::string> entry() const { return vault_.peek(kSessionVaultService, kDevice); }
  void put_entry(std::string text) { vault_.put_raw(kSessionVaultService, kDevice, std::move(text)); }

  testing::MemoryVault vault_;
};

TEST_F(SessionVault, WritesOnlyTheRefreshTokenAndCachesTheAccessToken) {
  ASSERT_TRUE(store_session_secret(vault_, kDevice, SessionTokens("acc\"ess", "re\\fresh")));
  EXPECT_EQ(entry().value(), R"({"refreshToken":"re\\fresh"})");
  EXPECT_EQ(cached_access_token().value(), "acc\"ess");
  EXPECT_EQ(load_session_secret(vault_, kDevice).value().value(), "re\\fresh");
}

TEST_F(SessionVault, MissingEntriesAreNoneOnReadAndSuccessOnDelete) {
  auto loaded = load_session_secret(vault_, kDevice);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(*loaded);
  EXPECT_TRUE(delete_session_secret(vault_, kDevice));
}

TEST_F(SessionVault, AnOlderEntryHoldingTheAccessTokenIsMigratedOnce) {
  put_entry(R"({"accessToken":"old-access","refreshToken":"r-1","other":1})");
  EXPECT_EQ(load_session_secret(vault_, kDevice).value().value(), "r-1");
  EXPECT_EQ(cached_access_token().value(), "old-access");
  EXPECT_EQ(entry().value(), R"({"refreshToken":"r-1"})");

  const int writes = vault_.writes();
  set_cached_access_token(std::nullopt);
  EXPECT_EQ(load_session_secret(vault_, kDevice).value().value(), "r-1");
  EXPECT_FALSE(cached_access_token());  // nothing left to migrate
  EXPECT_EQ(vault_.writes(), writes);
}

TEST_F(SessionVault, AFailedMigrationRewriteIsTheResultButTheTokenStaysCached) {
  put_entry(R"({"refreshToken":"r-1","accessToken":"old-access"})");
  vault_.fail.write = true;
  auto loaded = load_session_secret(vault_, kDevice);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), (DesktopAuthError{"DESKTOP_VAULT_WRITE_FAILED",
                                              "The session could not be saved to the operating system credential vault."}));
  EXPECT_EQ(cached_access_token().value(), "old-access");
}

TEST_F(SessionVault, UnreadableEntriesAreInvalidAndStayInTheVault) {
  const DesktopAuthError invalid{"DESKTOP_SESSION_INVALID", "The saved desktop session is invalid. Sign in again."};
  for (const std::string_view text : {"not json", R"({"accessToken":"a"})", R"({"refreshToken":null})",
                                      R"({"refreshToken":"a","refreshToken":"a"})", R"({"refreshToken":5})",
                                      R"({"refreshToken":"a","accessToken":7})", R"(["r"])", ""}) {
    put_entry(std::string(text));
    auto loaded = load_session_secret(vault_, kDevice);
    ASSERT_FALSE(loaded) << text;
    EXPECT_EQ(loaded.error(), invalid) << text;
    EXPECT_EQ(entry().value(), text);
  }
  put_entry(R"({"refreshToken":"r","accessToken":null})");
  EXPECT_EQ(load_session_secret(vault_, kDevice).value().value(), "r");
  EXPECT_FALSE(cached_access_token());
}

TEST_F(SessionVault, VaultFailuresMapToTheirOwnCodes) {
  vault_.fail.open = true;
  const DesktopAuthError unavailable{"DESKTOP_VAULT_UNAVAILABLE", "The operating system credential vault is unavailable."};
  EXPECT_EQ(save_session_secret(vault_, kDevice, "r").error(), unavailable);
  EXPECT_EQ(load_session_secret(vault_, kDevice).error(), unavailable);
  EXPECT_EQ(delete_session_secret(vault_, kDevice).error(), unavailable);
  vault_.fail.open = false;

  put_entry(R"({"refreshToken":"r"})");
  vault_.fail.read = true;
  EXPECT_EQ(load_session_secret(vault_, kDevice).error(),
            (DesktopAuthError{"DESKTOP_VAULT_READ_FAILED",
                              "The saved session could not be read from the operating system credential vault."}));
  vault_.fail.read = false;

  set_cached_access_token("cached");
  vault_.fail.remove = true;
  EXPECT_EQ(delete_session_secret(vault_, kDevice).error(),
            (DesktopAuthError{"DESKTOP_VAULT_DELETE_FAILED",
                              "The saved session could not be removed from the operating system credential vault."}));
  EXPECT_FALSE(cached_access_token());  // emptied even though the vault failed
  EXPECT_TRUE(entry());
}

TEST_F(SessionVault, ATokenTooLongForTheVaultKeepsTheEarlierState) {
  ASSERT_TRUE(store_session_secret(vault_, kDevice, SessionTokens("a-1", "r-1")));
  // {"refreshToken":""} is 19 characters; the vault holds 1280 UTF-16 units.
  EXPECT_TRUE(save_session_secret(vault_, kDevice, std::string(1261, 'x')));
  const auto too_long = store_session_secret(vault_, kDevice, SessionTokens("a-2", std::string(1262, 'x')));
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error().code, "DESKTOP_VAULT_WRITE_FAILED");
  EXPECT_EQ(cached_access_token().value(), "a-1");
  EXPECT_EQ(entry().value().size(), 1261u + 19u);
}

TEST_F(SessionVault, ATokenThatIsNotTextCannotBeEncoded) {
  EXPECT_EQ(save_session_secret(vault_, kDevice, "bad\xff").error(),
            (DesktopAuthError{"DESKTOP_SESSION_INVALID", "The secure desktop session could not be encoded."}));
  EXPECT_FALSE(entry());
}

}  // namespace
}  // namespace korvane::auth
