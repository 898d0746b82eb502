// A message whose answer is lost to the time-out, against the hotel model:
// sent again with the reference its draft kept, it is posted once.
#include <nlohmann/json.hpp>

#include "communications/communications.h"
#include "session_fixture.h"
#include "support/fake_cloud/hotel_seed.h"

namespace korvane::communications {
namespace {

using nlohmann::json;

class MessageRetry : public testing::SessionTest {};

std::size_t messages_with(const CloudAnswer& page, std::string_view body) {
  const json parsed = json::parse(page.value().text());
  std::size_t count = 0;
  for (const json& item : parsed.at("items")) count += item.at("body").get<std::string>() == body;
  return count;
}

TEST_F(MessageRetry, ARetryWithTheSameReferencePostsTheMessageOnce) {
  sign_in();
  const SendMessageInput input{testing::seeded::kDirectConversation, "  Please hold room 103 until 9 pm.  ",
                               "6b1c2d3e-4f5a-4b6c-8d7e-9f0a1b2c3d4e"};
  const std::string route = testing::api_path(std::string("communications/conversations/") +
                                              testing::seeded::kDirectConversation + "/messages");
  cloud_.answer_late("POST", route, std::chrono::seconds(20));
  const auto lost = send_communication_message(db(), vault(), base_url(), input);
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error().code, "DESKTOP_CLOUD_UNREACHABLE");
  cloud_.release_hangs();

  const auto retried = send_communication_message(db(), vault(), base_url(), input);
  ASSERT_TRUE(retried) << retried.error().code << " " << retried.error().message;
  EXPECT_EQ(json::parse(retried->text()).at("body"), "Please hold room 103 until 9 pm.");
  const auto page = load_communication_messages(db(), vault(), base_url(), testing::seeded::kDirectConversation);
  EXPECT_EQ(messages_with(page, "Please hold room 103 until 9 pm."), 1u);
}

}  // namespace
}  // namespace korvane::communications
