/*
 * Encrypts JSON values for storage in a text column and reads them back. A value is written as
 * JSON, sealed under a key and a context, and the envelope is stored as a JSON string literal.
 * Reading undoes this in steps, each with its own error: the column must be one JSON string, the
 * string must have the envelope format, decryption must verify, and the plaintext must be one
 * acceptable JSON value. The last group covers columns whose string is spelled with spaces or
 * escapes.
 */
#include "crypto/protected_value.h"

#include <gtest/gtest.h>

#include <string>

#include "common/json_reader.h"
#include "crypto/envelope.h"
#include "crypto/payload_context.h"

namespace korvane::crypto {
namespace {

constexpr std::string_view kNoEnvelope = "The protected local payload does not contain an encrypted envelope.";
constexpr std::string_view kInvalidPayload = "The protected local payload is invalid.";

// A fixed key makes it possible for separate calls to seal and open the same data.
DataProtectionKey test_key() {
  DataProtectionKey key;
  key.bytes.fill(0x42);
  return key;
}

// A column holding an envelope of `plaintext` exactly as given.
std::string column_sealing(const DataProtectionKey& key, std::string_view plaintext, std::string_view context) {
  // Encrypts the raw text without going through protect_value, so a test can seal plaintext that
  // protect_value would never write, such as broken JSON.
  auto envelope = encrypt_payload(
      key, {reinterpret_cast<const unsigned char*>(plaintext.data()), plaintext.size()}, context);
  return "\"" + envelope.value() + "\"";
}

TEST(ProtectedValue, ColumnIsTheEnvelopeAsAJsonStringAndRoundTrips) {
  const DataProtectionKey key = test_key();
  auto value = common::read_json(R"({"b":[1,2.0,"x",null,true],"a":{"nested":-1}})").value();
  auto column = protect_value(key, value, operation_context("op-1"));
  ASSERT_TRUE(column) << column.error();
  // Nine is the two quotes plus the seven characters of "enc:v1:", so the checks below have
  // something to read.
  ASSERT_GE(column->size(), 9u);
  EXPECT_EQ(column->front(), '"');
  EXPECT_EQ(column->back(), '"');
  EXPECT_TRUE(column->substr(1).starts_with("enc:v1:"));
  // Still valid JSON (a string), so the columns' json_valid checks hold.
  EXPECT_TRUE(common::read_json(*column).value().is_string());

  auto opened = unprotect_value(key, *column, operation_context("op-1"));
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(*opened, value);
  // The JSON library treats 2.0 and 2 as equal, so the comparison above would not notice a float
  // that came back as an integer.
  EXPECT_TRUE((*opened)["b"][1].is_number_float());

  // Each operation has its own context, so a column copied from one operation's row to another
  // does not open.
  EXPECT_EQ(unprotect_value(key, *column, operation_context("op-2")).error(),
            "The protected local payload failed integrity verification.");
}

TEST(ProtectedValue, SealsScalarsAndStringsThatLookLikeEnvelopes) {
  const DataProtectionKey key = test_key();
  // The string that starts like an envelope must be sealed as ordinary data. If it were taken as
  // already sealed, it would not come back as the same value.
  for (const nlohmann::json& value : {nlohmann::json(nullptr), nlohmann::json(7), nlohmann::json("enc:v1:AAAA")}) {
    auto column = protect_value(key, value, "c");
    ASSERT_TRUE(column);
    EXPECT_EQ(unprotect_value(key, *column, "c").value(), value);
  }
}

TEST(ProtectedValue, ColumnMustBeOneJsonString) {
  const DataProtectionKey key = test_key();
  const std::string sealed = protect_value(key, nlohmann::json(1), "c").value();
  // JSON whitespace around the string is allowed. Other text after it is not, as the refused list
  // shows.
  EXPECT_TRUE(unprotect_value(key, " \n" + sealed + "\t ", "c"));

  const std::string refused[] = {
      R"({"legacy":"plain"})", "42", "null", "", sealed + " x", sealed + sealed, "[" + sealed + "]",
  };
  for (const std::string& column : refused) {
    EXPECT_EQ(unprotect_value(key, column, "c").error(), kNoEnvelope) << column;
  }
  // A string that is no envelope gets past the first check to the format one.
  EXPECT_EQ(unprotect_value(key, "\"plain text\"", "c").error(),
            "The protected local payload uses an unsupported encryption format.");
}

TEST(ProtectedValue, OpenedPlaintextMustBeOneJsonValueWithinTheNestingLimit) {
  const DataProtectionKey key = test_key();
  // The limit is 127 nested arrays: 127 opening brackets are read, 128 are refused. The plaintext
  // is sealed directly so that the limit on opening is what gets tested.
  const std::string deep127 = std::string(127, '[') + std::string(127, ']');
  const std::string deep128 = std::string(128, '[') + std::string(128, ']');
  EXPECT_TRUE(unprotect_value(key, column_sealing(key, deep127, "c"), "c"));
  EXPECT_EQ(unprotect_value(key, column_sealing(key, deep128, "c"), "c").error(), kInvalidPayload);

  EXPECT_TRUE(unprotect_value(key, column_sealing(key, "{\"a\":1}\n ", "c"), "c"));
  // These decrypt correctly and fail afterwards, as empty text, trailing text, a repeated key, no
  // JSON at all and ill-formed UTF-8. A repeated key is refused instead of letting one of the two
  // values win.
  for (std::string_view bad : {"", "{\"a\":1} x", "{\"a\":1,\"a\":2}", "not json", "\xff"}) {
    EXPECT_EQ(unprotect_value(key, column_sealing(key, bad, "c"), "c").error(), kInvalidPayload) << bad;
  }
}

// C3 starts a two-byte character whose second byte is absent, so the value can't be written as
// JSON and no column is produced.
TEST(ProtectedValue, RefusesToSealTextThatIsNotUtf8) {
  EXPECT_EQ(protect_value(test_key(), nlohmann::json(std::string("\xc3")), "c").error(),
            "The protected local payload could not be encoded.");
}

// Pieces are joined with colons and are not trimmed, escaped or checked for being empty. Data
// sealed under one context string opens just under the same string, so changing this format would
// make stored columns unreadable.
TEST(PayloadContext, JoinsThePiecesAsGiven) {
  EXPECT_EQ(snapshot_context("p-1", "OPERATIONAL_AREA", "front-desk"), "snapshot:p-1:OPERATIONAL_AREA:front-desk");
  EXPECT_EQ(snapshot_context("", "", ""), "snapshot:::");
  EXPECT_EQ(operation_context(" op "), "operation: op ");
  EXPECT_EQ(conflict_server_context("op"), "conflict-server:op");
  EXPECT_EQ(kSessionProfileContext, "session-profile");
}

}  // namespace
}  // namespace korvane::crypto

namespace korvane::crypto {
namespace {

// Columns are read directly when they are a plain literal; any other JSON
// string spelling of the same envelope must open to the same value.
TEST(ProtectedValue, EveryJsonSpellingOfTheEnvelopeOpensAlike) {
  const DataProtectionKey key = test_key();
  const auto context = operation_context("op-7");
  auto value = common::read_json(R"({"outlet":"BAR","order":{"items":[1,2]}})").value();
  const std::string column = protect_value(key, value, context).value();
  // Drops the first and last character, the quotes, to leave the bare envelope.
  const std::string envelope = column.substr(1, column.size() - 2);
  // Writes the first colon as a JSON escape and adds the envelope from its eighth character on,
  // after "enc:v1:". A reader that merely strips the quotes would see a backslash where the prefix
  // needs a colon.
  const std::string escaped_colon = "\"enc\\u003av1:" + envelope.substr(7) + "\"";

  for (const std::string& spelling : {column, " " + column + "\n", escaped_colon}) {
    auto opened = unprotect_value(key, spelling, context);
    ASSERT_TRUE(opened) << spelling << ": " << opened.error();
    EXPECT_EQ(*opened, value) << spelling;
  }
  // The first has no closing quote. The second ends in an escaped quote, which belongs to the
  // string, so that literal is never closed either.
  for (const std::string& broken : {std::string("\"") + envelope, "\"" + envelope + "\\\"", std::string("\"\"")}) {
    auto opened = unprotect_value(key, broken, context);
    ASSERT_FALSE(opened) << broken;
  }
}

}  // namespace
}  // namespace korvane::crypto
