/*
 * Checks the naming and size rules for stored credentials, then the in-memory vault that stands in
 * for the real one in tests. open_vault_entry validates service and account and joins them into a
 * target name; check_secret_text limits the secret. Sizes are counted in UTF-16 units, so each
 * limit is tried with text whose UTF-8 length differs.
 */
#include "platform/credential_vault.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_vault.h"

namespace korvane::platform {
namespace {

TEST(CredentialVault, TargetNameIsAccountDotService) {
  auto entry = open_vault_entry("com.tavorendiquist.korvane.erp.session", "device-1");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->target_name, "device-1.com.tavorendiquist.korvane.erp.session");
  EXPECT_EQ(entry->service, "com.tavorendiquist.korvane.erp.session");
  EXPECT_EQ(entry->account, "device-1");
  EXPECT_TRUE(open_vault_entry("s", ""));
}

TEST(CredentialVault, OpenChecksTheLimitsInUtf16Units) {
  EXPECT_TRUE(open_vault_entry("s", std::string(513, 'a')));
  EXPECT_FALSE(open_vault_entry("s", std::string(514, 'a')));
  // U+00E9 is one UTF-16 unit but two UTF-8 bytes.
  std::string accented;
  for (int i = 0; i < 513; ++i) accented += "\xc3\xa9";
  EXPECT_TRUE(open_vault_entry("s", accented));
  // Target name: account + "." + service, at most 32767 units.
  EXPECT_TRUE(open_vault_entry(std::string(32767 - 2, 's'), "a"));
  // 32766 characters, the dot and the one-letter account make 32768 units, one over the limit; the
  // entry above lands exactly on 32767.
  EXPECT_FALSE(open_vault_entry(std::string(32767 - 1, 's'), "a"));
}

TEST(CredentialVault, NamesMustBeTextWithoutNul) {
  // With a NUL the backends would see "dev" and two entries would share one item.
  EXPECT_FALSE(open_vault_entry("s", std::string("dev\0ice", 7)));
  EXPECT_FALSE(open_vault_entry(std::string("s\0x", 3), "a"));
  // A lone 0xFF byte is not valid UTF-8, so the name cannot be converted to UTF-16.
  EXPECT_FALSE(open_vault_entry("s", "\xff"));
}

TEST(CredentialVault, SecretLimitIs2560BytesAsUtf16) {
  EXPECT_TRUE(check_secret_text(std::string(1280, 'k')));
  EXPECT_FALSE(check_secret_text(std::string(1281, 'k')));
  // An astral character takes two UTF-16 units (four bytes).
  std::string astral;
  // 640 characters of four bytes each fill the 2560 bytes exactly, so a single "k" more is
  // refused.
  for (int i = 0; i < 640; ++i) astral += "\xf0\x9f\x94\x91";
  EXPECT_TRUE(check_secret_text(astral));
  EXPECT_FALSE(check_secret_text(astral + "k"));
  EXPECT_FALSE(check_secret_text("\xc3"));
  EXPECT_TRUE(check_secret_text(""));
}

TEST(MemoryVaultDouble, BehavesLikeTheVaultContract) {
  testing::MemoryVault vault;
  auto entry = vault.open_entry("svc", "acct").value();
  EXPECT_FALSE(vault.read_secret(entry).value());
  EXPECT_TRUE(vault.write_secret(entry, "one"));
  EXPECT_TRUE(vault.write_secret(entry, "two"));
  EXPECT_EQ(vault.read_secret(entry).value(), "two");
  EXPECT_FALSE(vault.write_secret(entry, std::string(1281, 'x')));
  // The entry is still there after the refused write. Deleting reports whether something was
  // removed, so the second call succeeds with false.
  EXPECT_TRUE(vault.delete_secret(entry).value());
  EXPECT_FALSE(vault.delete_secret(entry).value());
  vault.put_raw("svc", "acct", "\xd8\x00");
  EXPECT_FALSE(vault.read_secret(entry));
}

}  // namespace
}  // namespace korvane::platform
