// The workstation's checks on owner-house input: the reporting month, the
// settlement payload and the reversal's transaction and reason.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "finance/owner_house_checks.h"

namespace korvane::finance {
namespace {

using nlohmann::json;

// The month is judged by its bytes: four ASCII digits, a hyphen and two more digits. Neither year
// nor month is checked against a range, so 0000-00 and 2025-99 pass, and a true result doesn't
// prove that the month exists.
TEST(FinanceReportingMonth, SevenBytesOfYearHyphenMonthPassWithoutARangeCheck) {
  for (const char* month : {"2025-07", "0000-00", "2025-99", "2025-13"}) {
    EXPECT_TRUE(is_reporting_month(month)) << month;
    // An accepted month consists of digits and one hyphen, so it stands in the query exactly as
    // given, with nothing to escape.
    EXPECT_EQ(statement_path(month).value(), std::string("finance/owner-house?month=") + month);
  }
  // These miss the shape in length, separator or digit. 20250-7 has seven bytes but its hyphen is
  // one place late, and the full-width digits take three bytes each, which makes 15 bytes out of
  // seven visible characters.
  for (const char* month : {"2025-7", "2025/07", " 2025-07", "2025-07 ", "202507-", "", "2025-0a", "２０２５-07",
                            "2025--07", "20250-7"}) {
    EXPECT_FALSE(is_reporting_month(month)) << month;
    const auto refused = statement_path(month);
    // The assertion ends the test on failure, so error() is not read from a result that holds a
    // path.
    ASSERT_FALSE(refused) << month;
    EXPECT_EQ(refused.error().code, "DESKTOP_OWNER_HOUSE_MONTH_INVALID");
    EXPECT_EQ(refused.error().message, "Select a valid reporting month.");
  }
}

// Baseline payload that passes the check. The cases below change one member of a fresh copy, so
// that a refusal can be put down to that member alone.
json settlement() {
  return {{"clientReference", "desktop-owner-1b4e28ba-2fa1-41d2-883f-0016d3cca427"},
          {"beneficiary", "Owner/MD"},
          {"amount", 1250.5},
          {"paymentAccountId", "acct-bank"},
          {"settlementReference", "TRF-0714"},
          {"purpose", "Owner House Account settlement"},
          {"approvalReference", "MD-7"},
          {"approvedById", "0d1e2f3a-4b5c-4d6e-8f7a-1b2c3d4e5f60"},
          {"transactionDate", "2025-07-14"}};
}

// The members the Owner/MD form sends, each as the form takes it; members
// beyond them are the cloud's.
TEST(FinanceSettlement, TheFormsMembersAreCheckedAndOthersLeftToTheCloud) {
  // The baseline amount is stored as a float and 40 as an integer; both number kinds must pass.
  json whole_amount = settlement();
  whole_amount["amount"] = 40;
  json extra = settlement();
  extra["unknown"] = {1, 2};
  // Text near the lower bounds: MD passes with two bytes and " Fee " with three once its blanks
  // are off, while " M " and "Fe" are refused below.
  json shortest = settlement();
  shortest["beneficiary"] = "MD";
  shortest["purpose"] = " Fee ";
  for (const json& payload : {settlement(), whole_amount, extra, shortest}) {
    EXPECT_TRUE(check_settlement(payload)) << payload.dump();
  }

  // Sets one member on a new copy, replacing the baseline value when the key is already there.
  const auto with = [](const char* key, json value) {
    json payload = settlement();
    payload[key] = std::move(value);
    return payload;
  };
  const auto without = [](const char* key) {
    json payload = settlement();
    payload.erase(key);
    return payload;
  };
  // The first five entries aren't settlements at all; the others spoil one member each. The
  // account with a NUL inside needs its explicit length of 9 (4 + 1 + 4), because a plain C string
  // would end at the NUL and give the four bytes "acct".
  const std::vector<json> refused_payloads = {
      json(nullptr), json("text"), json(12), json::array(), json::object(),
      without("clientReference"), with("clientReference", "short"), with("clientReference", std::string(101, 'r')),
      with("clientReference", "desktop-owner-\n1b4e28ba"), with("clientReference", 7),
      without("amount"), with("amount", 0), with("amount", -5), with("amount", "1250.50"),
      without("paymentAccountId"), with("paymentAccountId", ""), with("paymentAccountId", std::string(129, 'a')),
      with("paymentAccountId", std::string("acct\0bank", 9)),
      without("approvedById"), with("approvedById", json(nullptr)),
      without("transactionDate"), with("transactionDate", "2025-7-14"), with("transactionDate", "14/07/2025"),
      with("transactionDate", "2025-07-14T00:00"),
      without("beneficiary"), with("beneficiary", " M "), with("beneficiary", std::string(501, 'b')),
      with("settlementReference", "T"), with("approvalReference", "  "), with("purpose", "Fe"),
  };
  for (const json& payload : refused_payloads) {
    const auto refused = check_settlement(payload);
    ASSERT_FALSE(refused) << payload.dump();
    EXPECT_EQ(refused.error().code, "DESKTOP_OWNER_HOUSE_SETTLEMENT_INVALID");
    EXPECT_EQ(refused.error().message, "Complete the Owner/MD settlement details.");
  }
}

// The plain written form: 32 hexadecimal digits and four hyphens, 36 bytes.
constexpr const char* kHyphenated = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

TEST(FinanceReversal, TheIdentifierInEachWrittenFormGoesIntoThePathAsGiven) {
  for (const char* id : {kHyphenated, "7C9E6679-7425-40DE-944B-E07FC1F90AE7", "7c9e6679742540de944be07fc1f90ae7",
                         "{7c9e6679-7425-40de-944b-e07fc1f90ae7}", "urn:uuid:7c9e6679-7425-40de-944b-e07fc1f90ae7"}) {
    const auto reversal = check_reversal(id, "Posted twice");
    ASSERT_TRUE(reversal) << id;
    // The identifier isn't brought to one common form: upper case, braces and the urn:uuid: prefix
    // reach the path unchanged.
    EXPECT_EQ(reversal->path, std::string("finance/owner-house/transactions/") + id + "/reverse");
    // The inner parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(reversal->body, (json{{"reason", "Posted twice"}}));
  }
}

TEST(FinanceReversal, TheReasonIsTrimmedAndNeedsFourBytes) {
  struct Case {
    const char* reason;
    const char* sent;  // nullptr: refused
  };
  // Length is counted in bytes after trimming, and trimming takes Unicode blanks such as U+3000
  // and U+2028 too. "  abc  " has seven bytes but leaves three, so it is refused; " a  b " leaves
  // "a  b", whose inner blanks stay and bring it to four.
  const Case cases[] = {
      {"  abc  ", nullptr},
      {"\t\u3000abc\u00a0\n", nullptr},
      {"", nullptr},
      {"      ", nullptr},
      {"  abcd  ", "abcd"},
      {"\u2028abcd\u205f", "abcd"},
      {"\u00e9\u00e9", "\u00e9\u00e9"},  // two letters, four bytes
      {" a  b ", "a  b"},
  };
  for (const Case& c : cases) {
    const auto reversal = check_reversal(kHyphenated, c.reason);
    if (c.sent == nullptr) {
      ASSERT_FALSE(reversal) << c.reason;
      EXPECT_EQ(reversal.error().code, "DESKTOP_OWNER_HOUSE_REVERSAL_INVALID");
      EXPECT_EQ(reversal.error().message, "Select a valid transaction and enter a reversal reason.");
    } else {
      ASSERT_TRUE(reversal) << c.reason;
      EXPECT_EQ(reversal->body.at("reason"), c.sent);
      EXPECT_EQ(reversal->body.size(), 1u);
    }
  }
  // A long reason is neither refused nor limited to a few thousand bytes.
  EXPECT_TRUE(check_reversal(kHyphenated, std::string(10000, 'x')));
}

TEST(FinanceReversal, AnIdentifierOutsideTheFourFormsIsRefusedWhateverTheReason) {
  // Unlike the reason, the identifier isn't trimmed, so one blank at either end refuses it. The
  // urn:uuid: prefix must be lower case, and braces go only around the hyphenated form.
  for (const char* id : {" 7c9e6679-7425-40de-944b-e07fc1f90ae7", "7c9e6679-7425-40de-944b-e07fc1f90ae7 ", "", ".",
                         "..", "7c9e6679-7425-40de-944b-e07fc1f90ae", "7c9e6679_7425_40de_944b_e07fc1f90ae7",
                         "(7c9e6679-7425-40de-944b-e07fc1f90ae7)", "URN:UUID:7c9e6679-7425-40de-944b-e07fc1f90ae7",
                         "7c9e6679-7425-40de-944b-e07fc1f90aeg", "../7c9e6679-7425-40de-944b-e07fc1f90a",
                         "{7c9e6679742540de944be07fc1f90ae7}"}) {
    // The reason would pass by itself, which leaves the identifier as the cause of the refusal.
    const auto refused = check_reversal(id, "A good reason");
    ASSERT_FALSE(refused) << id;
    EXPECT_EQ(refused.error().code, "DESKTOP_OWNER_HOUSE_REVERSAL_INVALID");
  }
}

}  // namespace
}  // namespace korvane::finance
