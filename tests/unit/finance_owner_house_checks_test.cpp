// The workstation's checks on owner-house input: the reporting month, the
// settlement payload and the reversal's transaction and reason.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "finance/owner_house_checks.h"

namespace korvane::finance {
namespace {

using nlohmann::json;

TEST(FinanceReportingMonth, SevenBytesOfYearHyphenMonthPassWithoutARangeCheck) {
  for (const char* month : {"2025-07", "0000-00", "2025-99", "2025-13"}) {
    EXPECT_TRUE(is_reporting_month(month)) << month;
    EXPECT_EQ(statement_path(month).value(), std::string("finance/owner-house?month=") + month);
  }
  for (const char* month : {"2025-7", "2025/07", " 2025-07", "2025-07 ", "202507-", "", "2025-0a", "２０２５-07",
                            "2025--07", "20250-7"}) {
    EXPECT_FALSE(is_reporting_month(month)) << month;
    const auto refused = statement_path(month);
    ASSERT_FALSE(refused) << month;
    EXPECT_EQ(refused.error().code, "DESKTOP_OWNER_HOUSE_MONTH_INVALID");
    EXPECT_EQ(refused.error().message, "Select a valid reporting month.");
  }
}

TEST(FinanceSettlement, OnlyAnObjectPassesAnEmptyOneIncluded) {
  EXPECT_TRUE(check_settlement(json::object()));
  EXPECT_TRUE(check_settlement(json{{"amount", 12.5}, {"unknown", {1, 2}}}));
  for (const json& payload : {json(nullptr), json("text"), json(12), json(1.5), json::array(), json(true)}) {
    const auto refused = check_settlement(payload);
    ASSERT_FALSE(refused) << payload.dump();
    EXPECT_EQ(refused.error().code, "DESKTOP_OWNER_HOUSE_SETTLEMENT_INVALID");
    EXPECT_EQ(refused.error().message, "Complete the Owner/MD settlement details.");
  }
}

constexpr const char* kHyphenated = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

TEST(FinanceReversal, TheIdentifierInEachWrittenFormGoesIntoThePathAsGiven) {
  for (const char* id : {kHyphenated, "7C9E6679-7425-40DE-944B-E07FC1F90AE7", "7c9e6679742540de944be07fc1f90ae7",
                         "{7c9e6679-7425-40de-944b-e07fc1f90ae7}", "urn:uuid:7c9e6679-7425-40de-944b-e07fc1f90ae7"}) {
    const auto reversal = check_reversal(id, "Posted twice");
    ASSERT_TRUE(reversal) << id;
    EXPECT_EQ(reversal->path, std::string("finance/owner-house/transactions/") + id + "/reverse");
    EXPECT_EQ(reversal->body, (json{{"reason", "Posted twice"}}));
  }
}

TEST(FinanceReversal, TheReasonIsTrimmedAndNeedsFourBytes) {
  struct Case {
    const char* reason;
    const char* sent;  // nullptr: refused
  };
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
  EXPECT_TRUE(check_reversal(kHyphenated, std::string(10000, 'x')));
}

TEST(FinanceReversal, AnIdentifierOutsideTheFourFormsIsRefusedWhateverTheReason) {
  for (const char* id : {" 7c9e6679-7425-40de-944b-e07fc1f90ae7", "7c9e6679-7425-40de-944b-e07fc1f90ae7 ", "", ".",
                         "..", "7c9e6679-7425-40de-944b-e07fc1f90ae", "7c9e6679_7425_40de_944b_e07fc1f90ae7",
                         "(7c9e6679-7425-40de-944b-e07fc1f90ae7)", "URN:UUID:7c9e6679-7425-40de-944b-e07fc1f90ae7",
                         "7c9e6679-7425-40de-944b-e07fc1f90aeg", "../7c9e6679-7425-40de-944b-e07fc1f90a",
                         "{7c9e6679742540de944be07fc1f90ae7}"}) {
    const auto refused = check_reversal(id, "A good reason");
    ASSERT_FALSE(refused) << id;
    EXPECT_EQ(refused.error().code, "DESKTOP_OWNER_HOUSE_REVERSAL_INVALID");
  }
}

}  // namespace
}  // namespace korvane::finance
