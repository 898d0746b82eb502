// A message or a new group whose answer is lost, against the hotel model:
// sent again with the reference the screen kept, it is made once.
#include <nlohmann/json.hpp>

#include "communications/communications.h"
#include "session_fixture.h"
#include "support/fake_cloud/hotel_seed.h"
#include "support/fake_cloud/sample_hotel.h"

namespace korvane::communications {
namespace {

using nlohmann::json;

class MessageRetry : public testing::SessionTest {};

// Counts the items whose body equals the text exactly, each match adding 1. The page must hold an
// answer, and an item without a string body throws, which fails the test instead of being skipped.
std::size_t messages_with(const CloudAnswer& page, std::string_view body) {
  const json parsed = json::parse(page.value().text());
  std::size_t count = 0;
  for (const json& item : parsed.at("items")) count += item.at("body").get<std::string>() == body;
  return count;
}

TEST_F(MessageRetry, ARetryWithTheSameReferencePostsTheMessageOnce) {
  sign_in();
  // The body is padded with spaces but is expected back trimmed, so the checks below use the bare
  // text; searching for the padded form would not match it.
  const SendMessageInput input{testing::seeded::kDirectConversation, "  Please hold room 103 until 9 pm.  ",
                               "6b1c2d3e-4f5a-4b6c-8d7e-9f0a1b2c3d4e"};
  const std::string route = testing::api_path(std::string("communications/conversations/") +
                                              testing::seeded::kDirectConversation + "/messages");
  // Has to be set up before the send. The call must give up before the 20 seconds pass, or it
  // would return an answer and the test would stop at the next assertion.
  cloud_.answer_late("POST", route, std::chrono::seconds(20));
  const auto lost = send_communication_message(db(), vault(), base_url(), input);
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error().code, "DESKTOP_CLOUD_UNREACHABLE");
  cloud_.release_hangs();

  // The same input object goes out again, so the reference is identical to that of the lost
  // attempt.
  const auto retried = send_communication_message(db(), vault(), base_url(), input);
  ASSERT_TRUE(retried) << retried.error().code << " " << retried.error().message;
  EXPECT_EQ(json::parse(retried->text()).at("body"), "Please hold room 103 until 9 pm.");
  const auto page = load_communication_messages(db(), vault(), base_url(), testing::seeded::kDirectConversation);
  // 0 would mean that neither attempt was kept, 2 that the retry posted a second message.
  EXPECT_EQ(messages_with(page, "Please hold room 103 until 9 pm."), 1u);
}

TEST_F(MessageRetry, AGroupWhoseAnswerWasLostIsCreatedOnceUnderItsReference) {
  sign_in();
  const CreateConversationInput input{{testing::kCashierId, testing::kWaiterId}, "Night shift",
                                      "0b9a8c7d-6e5f-4a3b-9c2d-1e0f9a8b7c6d"};
  const std::string route = testing::api_path("communications/conversations");
  cloud_.answer_late("POST", route, std::chrono::seconds(20));
  const auto lost = create_communication_conversation(db(), vault(), base_url(), input);
  ASSERT_FALSE(lost);
  cloud_.release_hangs();

  const auto retried = create_communication_conversation(db(), vault(), base_url(), input);
  ASSERT_TRUE(retried) << retried.error().code << " " << retried.error().message;
  const auto listed = load_communication_conversations(db(), vault(), base_url());
  ASSERT_TRUE(listed);
  std::size_t groups = 0;
  // This answer is a bare array, not an object with items. The title is compared as JSON, so a
  // null title counts as no match instead of throwing.
  for (const json& conversation : json::parse(listed->text())) groups += conversation.at("title") == "Night shift";
  EXPECT_EQ(groups, 1u);
  EXPECT_EQ(json::parse(retried->text()).at("title"), "Night shift");

  // A new reference is a new group, even with the same name.
  const CreateConversationInput another{input.participant_ids, "Night shift", "5d4c3b2a-1f0e-4d9c-8b7a-6f5e4d3c2b1a"};
  ASSERT_TRUE(create_communication_conversation(db(), vault(), base_url(), another));
  // Without the reset the earlier 1 would be added to the 2 groups found now, giving 3.
  groups = 0;
  for (const json& conversation : json::parse(load_communication_conversations(db(), vault(), base_url())->text())) {
    groups += conversation.at("title") == "Night shift";
  }
  // One group from the lost and retried pair, one from the new reference.
  EXPECT_EQ(groups, 2u);
}

}  // namespace
}  // namespace korvane::communications
