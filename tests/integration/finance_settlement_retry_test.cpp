// A settlement whose answer is lost to the time-out, against the hotel
// model: the page retries with the same client reference, and the cloud
// records the money once.
#include <nlohmann/json.hpp>

#include "finance/owner_house.h"
#include "session_fixture.h"
#include "support/fake_cloud/hotel_clock.h"
#include "support/fake_cloud/hotel_seed.h"

namespace korvane::finance {
namespace {

using nlohmann::json;

class SettlementRetry : public testing::SessionTest {};

double outstanding(const auth::CloudAnswer& statement) {
  const json value = json::parse(statement.value().text());
  const json& balance = value.at("summary").at("outstandingBalance");
  return balance.is_string() ? std::stod(balance.get<std::string>()) : balance.get<double>();
}

TEST_F(SettlementRetry, ARetryAfterALostAnswerSettlesTheMoneyOnce) {
  sign_in();
  const std::string today = testing::HotelClock{}.date_text(0);
  const std::string month = today.substr(0, 7);
  const double before = outstanding(load_owner_house(db(), vault(), base_url(), month));

  const json payload = {{"clientReference", "desktop-owner-5f0c2d4e-8a1b-4c3d-9e2f-7a6b5c4d3e2f"},
                        {"beneficiary", "Owner/MD"},
                        {"amount", 1500.25},
                        {"paymentAccountId", testing::seeded::kBankAccount},
                        {"settlementReference", "TRF-RETRY-1"},
                        {"purpose", "Owner House Account settlement"},
                        {"approvalReference", "MD-7"},
                        {"approvedById", testing::kFinanceId},
                        {"transactionDate", today}};
  const std::string route = testing::api_path("finance/owner-house/settlements");
  // The cloud records the settlement, but its answer comes after the client gave up.
  cloud_.answer_late("POST", route, std::chrono::seconds(20));
  const auto lost = settle_owner_house(db(), vault(), base_url(), payload);
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error().code, "DESKTOP_CLOUD_UNREACHABLE");
  cloud_.release_hangs();

  const auto retried = settle_owner_house(db(), vault(), base_url(), payload);
  ASSERT_TRUE(retried) << retried.error().code << " " << retried.error().message;
  EXPECT_EQ(cloud_.count("POST", route), 2u);
  EXPECT_NEAR(outstanding(load_owner_house(db(), vault(), base_url(), month)), before - 1500.25, 0.001);
}

}  // namespace
}  // namespace korvane::finance
