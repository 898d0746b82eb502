#include "auth/unlock_verifier.h"

#include <argon2.h>
#include <gtest/gtest.h>

#include "support/memory_vault.h"

namespace korvane::auth {
namespace {

TEST(UnlockVerifier, FreshSaltEachTimeAndBothVerify) {
  const auto first = hash_unlock_password("correct horse");
  const auto second = hash_unlock_password("correct horse");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(first->starts_with("$argon2id$v=19$m=19456,t=2,p=1$")) << *first;
  // 22 characters of salt, 43 of hash, unpadded.
  const std::size_t salt_start = first->find('$', 30) + 1;
  const std::size_t hash_start = first->find('$', salt_start) + 1;
  EXPECT_EQ(hash_start - salt_start - 1, 22u);
  EXPECT_EQ(first->size() - hash_start, 43u);
  EXPECT_TRUE(is_phc_string(*first));
  EXPECT_TRUE(verify_unlock_password(*first, "correct horse"));
  EXPECT_TRUE(verify_unlock_password(*second, "correct horse"));
  EXPECT_FALSE(verify_unlock_password(*first, "correct horse "));
  EXPECT_FALSE(verify_unlock_password(*first, "Correct horse"));
}

TEST(UnlockVerifier, PasswordBytesAreHashedExactly) {
  const std::string with_nul("pass\0word", 9);
  const auto verifier = hash_unlock_password(with_nul);
  ASSERT_TRUE(verifier);
  EXPECT_TRUE(verify_unlock_password(*verifier, with_nul));
  EXPECT_FALSE(verify_unlock_password(*verifier, "pass"));
}

TEST(UnlockVerifier, TellsPhcStringsFromOtherText) {
  for (const std::string_view text :
       {"$argon2id$v=19$m=19456,t=2,p=1$c2FsdHNhbHRzYWx0$aGFzaGhhc2g", "$argon2id$m=8,t=1,p=1$c2FsdHNhbHQ",
        "$pbkdf2-sha256$i=1000$c2FsdHNhbHQ$aGFzaA", "$argon2id", "$argon2i$v=16$abcdEFGH"}) {
    EXPECT_TRUE(is_phc_string(text)) << text;
  }
  for (const std::string_view text :
       {"", "argon2id$v=19", "$", "$ARGON2ID$v=19", "$argon2id$v=x$m=1", "$argon2id$v=19$m=19456,t=2,p=1$c2Fs$aGFz$extra",
        "$argon2id$v=19$m=,t=2$c2FsdHNhbHQ$aGFzaA", "$argon2id$v=19$m=1$c2FsdHNhbHQ$aGFz=",
        "$argon2id$$c2FsdHNhbHQ", "not a verifier", "$argon2id$v=19$m=1$c2FsdHNhbHQ$a"}) {
    EXPECT_FALSE(is_phc_string(text)) << text;
  }
}

TEST(UnlockVerifier, UnusableParametersOrForeignAlgorithmsDoNotVerify) {
  EXPECT_FALSE(verify_unlock_password("$pbkdf2-sha256$i=1000$c2FsdHNhbHQ$aGFzaA", "password"));
  EXPECT_FALSE(verify_unlock_password("$argon2id$v=19$m=19456,t=2,p=1$c2FsdHNhbHRzYWx0", "password"));
  EXPECT_FALSE(verify_unlock_password("$argon2id$v=19$t=2,m=19456,p=1$c2FsdHNhbHRzYWx0$aGFzaGhhc2g", "password"));
  // A verifier with other (valid) parameters and variant is checked with them.
  const unsigned char salt[] = "somesalt";
  char encoded[128] = {};
  ASSERT_EQ(argon2i_hash_encoded(3, 64, 2, "password", 8, salt, 8, 24, encoded, sizeof(encoded)), ARGON2_OK);
  EXPECT_TRUE(std::string_view(encoded).starts_with("$argon2i$v=19$m=64,t=3,p=2$")) << encoded;
  EXPECT_TRUE(verify_unlock_password(encoded, "password"));
  EXPECT_FALSE(verify_unlock_password(encoded, "passwore"));
}

TEST(UnlockVerifier, VaultFailuresMapToTheirOwnCodes) {
  constexpr std::string_view kDevice = "device-1";
  testing::MemoryVault vault;
  ASSERT_TRUE(create_unlock_verifier(vault, kDevice, "password-1"));
  const auto stored = vault.peek(kUnlockVaultService, kDevice);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(verify_unlock_password(*stored, "password-1"));

  vault.fail.write = true;
  EXPECT_EQ(create_unlock_verifier(vault, kDevice, "password-2").error(),
            (DesktopAuthError{"DESKTOP_VAULT_WRITE_FAILED", "The workstation unlock verifier could not be saved securely."}));
  EXPECT_EQ(vault.peek(kUnlockVaultService, kDevice), stored);
  vault.fail.write = false;

  vault.fail.open = true;
  const DesktopAuthError unavailable{"DESKTOP_VAULT_UNAVAILABLE",
                                     "The operating system credential vault is unavailable for workstation locking."};
  EXPECT_EQ(create_unlock_verifier(vault, kDevice, "password-2").error(), unavailable);
  EXPECT_EQ(delete_unlock_verifier(vault, kDevice).error(), unavailable);
  vault.fail.open = false;

  vault.fail.remove = true;
  EXPECT_EQ(delete_unlock_verifier(vault, kDevice).error(),
            (DesktopAuthError{"DESKTOP_VAULT_DELETE_FAILED", "The workstation unlock verifier could not be removed."}));
  vault.fail.remove = false;
  EXPECT_TRUE(delete_unlock_verifier(vault, kDevice));
  EXPECT_TRUE(delete_unlock_verifier(vault, kDevice));  // already gone
  EXPECT_FALSE(vault.peek(kUnlockVaultService, kDevice));
}

}  // namespace
}  // namespace korvane::auth
