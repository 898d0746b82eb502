/*
 * Checks how a 32-byte data key is created in and loaded from a credential vault, with an
 * in-memory vault taking the place of the operating system's. Creating stores the key as Base64
 * text under the service and device names; loading reads that entry, decodes it and checks its
 * length. Loading has three outcomes: a key, an empty optional when no entry exists, or an error
 * whose exact sentence tells which step failed. The tests plant raw entries with put_raw or set
 * the vault's fail flags to reach those errors.
 */
#include "crypto/data_key_vault.h"

#include <gtest/gtest.h>

#include <string>

#include "crypto/base64.h"
#include "support/memory_vault.h"

namespace korvane::crypto {
namespace {

using testing::MemoryVault;

constexpr std::string_view kDevice = "2f1c6a3e-9b1d-4c55-8e0a-7d2b9f3c4a10";
constexpr std::string_view kUnavailable =
    "The operating system credential vault is unavailable for local data protection.";
constexpr std::string_view kReadFailed =
    "The local data-protection key could not be read from the operating system credential vault.";
constexpr std::string_view kInvalid = "The local data-protection key stored in the credential vault is invalid.";
constexpr std::string_view kInvalidLength =
    "The local data-protection key stored in the credential vault has an invalid length.";
constexpr std::string_view kSaveFailed =
    "The local data-protection key could not be saved to the operating system credential vault.";

std::string encoded_bytes(std::size_t count) {
  const std::string bytes(count, '\x7f');
  return base64_encode({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}

TEST(DataKeyVault, CreatedKeyIsStoredAsPaddedBase64AndLoadsBack) {
  MemoryVault vault;
  auto created = create_data_key(vault, kDevice);
  ASSERT_TRUE(created) << created.error();

  const auto stored = vault.peek(DATA_KEY_SERVICE, kDevice);
  ASSERT_TRUE(stored);
  // Base64 turns 3 bytes into 4 characters: 32 bytes need 11 groups, so 44 characters, and the
  // last group holds only 2 bytes, which leaves one '='.
  EXPECT_EQ(stored->size(), 44u);
  EXPECT_EQ(stored->back(), '=');
  EXPECT_EQ(std::string(kDevice) + "." + std::string(DATA_KEY_SERVICE),
            vault.open_entry(DATA_KEY_SERVICE, kDevice)->target_name);

  auto loaded = load_data_key(vault, kDevice);
  ASSERT_TRUE(loaded && *loaded);
  EXPECT_EQ((*loaded)->bytes, created->bytes);

  // A second key is different: the bytes come from the random generator.
  MemoryVault other;
  EXPECT_NE(create_data_key(other, kDevice)->bytes, created->bytes);
}

TEST(DataKeyVault, MissingEntryIsNoKeyAndNoError) {
  MemoryVault vault;
  auto loaded = load_data_key(vault, kDevice);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(*loaded);
  EXPECT_EQ(vault.size(), 0u);
}

TEST(DataKeyVault, StoredSecretsThatAreNoKeyFailWithTheirOwnSentence) {
  struct Case {
    std::string secret;
    std::string_view message;
  };
  // 31, 32 and 33 bytes all encode to 44 characters (11 groups), so the length error has to come
  // from the decoded bytes and not from the text's size.
  const Case cases[] = {
      {encoded_bytes(31), kInvalidLength},
      {encoded_bytes(33), kInvalidLength},
      {"", kInvalidLength},
      {encoded_bytes(32) + "\n", kInvalid},
      {encoded_bytes(32).substr(0, 43), kInvalid},  // padding dropped
      {"f39_f39_f39_f39_f39_f39_f39_f39_f39_f39_f38=", kInvalid},  // URL-safe letters
      {"not base64 at all", kInvalid},
      {std::string("\xff\xfe", 2), kReadFailed},  // not text: the read itself fails
  };
  for (const Case& c : cases) {
    MemoryVault vault;
    vault.put_raw(DATA_KEY_SERVICE, kDevice, c.secret);
    auto loaded = load_data_key(vault, kDevice);
    ASSERT_FALSE(loaded) << c.secret;
    EXPECT_EQ(loaded.error(), c.message) << c.secret;
  }
  // The same filler byte at the right size loads, so the length errors above come from the count
  // alone.
  MemoryVault vault;
  vault.put_raw(DATA_KEY_SERVICE, kDevice, encoded_bytes(32));
  EXPECT_TRUE(load_data_key(vault, kDevice).value());
}

TEST(DataKeyVault, VaultFailuresAreNeverTakenForAMissingKey) {
  MemoryVault vault;
  vault.fail.open = true;
  EXPECT_EQ(load_data_key(vault, kDevice).error(), kUnavailable);
  EXPECT_EQ(create_data_key(vault, kDevice).error(), kUnavailable);

  // Assigning {} clears the earlier flag, so a single step fails at a time.
  vault.fail = {};
  vault.fail.read = true;
  EXPECT_EQ(load_data_key(vault, kDevice).error(), kReadFailed);

  vault.fail = {};
  vault.fail.write = true;
  EXPECT_EQ(create_data_key(vault, kDevice).error(), kSaveFailed);
  // The failed save must leave no entry behind.
  EXPECT_EQ(vault.size(), 0u);

  // An account past the vault's limit fails the open step for real.
  MemoryVault plain;
  EXPECT_EQ(load_data_key(plain, std::string(514, 'a')).error(), kUnavailable);
}

}  // namespace
}  // namespace korvane::crypto
