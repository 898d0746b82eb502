// The checks of the communications commands and the requests they build:
// identifiers in the four UUID forms, participant counts, title and body
// lengths in code points.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "communications/communication_inputs.h"

namespace korvane::communications {
namespace {

using nlohmann::json;

constexpr const char* kId = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kReference = "3d6f4e1c-8a2b-4c9d-9e0f-1a2b3c4d5e6f";

// Makes `count` distinct, well-formed UUIDs by padding the index to the twelve digits of the last
// group: index 1 ends in 000000000001. Count checks are thus not mixed up with repeated or
// malformed identifiers.
std::vector<std::string> ids(std::size_t count) {
  std::vector<std::string> list;
  for (std::size_t i = 0; i < count; ++i) {
    // Room for any count: the prefix, up to 20 digits and the terminator.
    char text[48];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012zu", i);
    list.emplace_back(text);
  }
  return list;
}

// A text of `count` copies of `letter`.
std::string repeat(std::string_view letter, std::size_t count) {
  // The letter is a string, so a character of several bytes can be repeated and `count` stays a
  // number of characters: 120 copies of U+00E9 make 240 bytes.
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += letter;
  return text;
}

// The refusals share a single code, so the sentence is what tells one failed check from another.
void expect_invalid(const auth::DesktopAuthError& error, std::string_view message) {
  EXPECT_EQ(error.code, "DESKTOP_COMMUNICATIONS_INVALID");
  EXPECT_EQ(error.message, message);
}

TEST(CommunicationsConversationId, TheFourFormsPassAsWrittenAnythingElseIsRefused) {
  // The hyphenated form appears in both cases, followed by the plain, braced and URN forms. Each
  // goes into the path exactly as written, with no change of case or punctuation.
  for (const char* id : {kId, "0F8FAD5B-D9CB-469F-A165-70867728950E", "0f8fad5bd9cb469fa16570867728950e",
                         "{0f8fad5b-d9cb-469f-a165-70867728950e}", "urn:uuid:0f8fad5b-d9cb-469f-a165-70867728950e"}) {
    EXPECT_EQ(messages_path(id).value(), std::string("communications/conversations/") + id + "/messages");
    const auto mark = read_mark_call(id);
    ASSERT_TRUE(mark) << id;
    EXPECT_EQ(mark->path, std::string("communications/conversations/") + id + "/read");
    EXPECT_EQ(mark->body, json::object());
  }
  // Spaces around an identifier are not trimmed here, unlike in titles and bodies. The identifier
  // becomes a path segment, so a value such as ".." must be refused before the path is built. The
  // last two have one digit too few and one too many.
  for (const char* id : {"0f8fad5b-d9cb-469f-a165-70867728950e ", " 0f8fad5b-d9cb-469f-a165-70867728950e", "", "..",
                         "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5bd9cb469fa16570867728950e0"}) {
    expect_invalid(messages_path(id).error(), "The selected conversation is invalid.");
    expect_invalid(read_mark_call(id).error(), "The selected conversation is invalid.");
  }
}

TEST(CommunicationsNewConversation, OneToNineteenValidParticipants) {
  for (std::size_t count : {std::size_t{1}, std::size_t{19}}) {
    const auto call = new_conversation_call({ids(count), std::nullopt});
    ASSERT_TRUE(call) << count;
    EXPECT_EQ(call->path, "communications/conversations");
    // A conversation without a title still sends the key, with null as its value.
    EXPECT_EQ(call->body, (json{{"participantIds", ids(count)}, {"title", nullptr}}));
  }
  auto one_bad = ids(3);
  one_bad[1] = "not-a-uuid";
  // 0 and 20 lie just outside the accepted range, and a single malformed identifier among three
  // refuses the whole list.
  for (const auto& list : {ids(0), ids(20), one_bad}) {
    // The participants are checked before the title, so a bad title changes nothing.
    expect_invalid(new_conversation_call({list, std::string("x")}).error(),
                   "Choose between 1 and 19 valid staff members.");
  }
  // Repeats are the cloud's to judge.
  EXPECT_TRUE(new_conversation_call({{kId, kId}, std::string("Pair")}));
}

TEST(CommunicationsNewConversation, TitleTrimmedAndTwoToOneHundredTwentyCodePoints) {
  struct Case {
    std::string title;
    std::optional<std::string> sent;  // nullopt: refused
  };
  // The length is measured after trimming, so " a " counts as one character and is refused.
  // Trimming also removes U+3000, which is not ASCII whitespace. The rows with accented letters
  // show that bytes are not what is counted: 240 bytes pass as 120 characters, and two bytes fail
  // as one.
  const Case cases[] = {
      {"ab", "ab"},
      {"  Night shift \u3000", "Night shift"},
      {"a", std::nullopt},
      {" a ", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {repeat("x", 120), repeat("x", 120)},
      {repeat("x", 121), std::nullopt},
      {repeat("\u00e9", 120), repeat("\u00e9", 120)},  // 240 bytes
      {repeat("\U0001F600", 121), std::nullopt},
      {"\u00e9", std::nullopt},  // two bytes, one character
  };
  for (const Case& c : cases) {
    const auto call = new_conversation_call({ids(1), c.title});
    if (!c.sent) {
      // Stops the test if the call was accepted, because error() may be read only when there is no
      // value.
      ASSERT_FALSE(call) << c.title;
      expect_invalid(call.error(), "Group names must be between 2 and 120 characters.");
    } else {
      ASSERT_TRUE(call) << c.title;
      EXPECT_EQ(call->body.at("title"), *c.sent);
    }
  }
}

TEST(CommunicationsNewConversation, AClientReferenceGivenMustBeAUuidAndGoesOutAsReceived) {
  const std::string braced = std::string("{") + kReference + "}";
  for (const std::string& reference : {std::string(kReference), braced}) {
    const auto call = new_conversation_call({ids(2), std::string("Night shift"), reference});
    ASSERT_TRUE(call) << reference;
    // Comparing whole objects also catches an unexpected extra key; the order of the keys plays no
    // part.
    EXPECT_EQ(call->body, (json{{"clientReference", reference}, {"participantIds", ids(2)}, {"title", "Night shift"}}));
  }
  // Without one the body carries no such key.
  EXPECT_FALSE(new_conversation_call({ids(1), std::nullopt, std::nullopt})->body.contains("clientReference"));
  // An empty reference counts as given and is refused, not treated as absent. A refused reference
  // gets the same sentence as a bad participant list.
  for (const char* reference : {"", "DESKTOP-1", " 2c4e6a8b-0d1f-4a3c-9e5b-7d9f1b3d5f7a"}) {
    expect_invalid(new_conversation_call({ids(1), std::nullopt, std::string(reference)}).error(),
                   "Choose between 1 and 19 valid staff members.");
  }
}

TEST(CommunicationsNewMessage, BodyTrimmedOneToFourThousandCodePointsAndBothReferencesUuids) {
  const std::string invalid_message = "The message is empty, too long, or has an invalid reference.";
  struct Case {
    std::string body;
    std::optional<std::string> sent;
  };
  // 4000 euro signs pass although they take 12,000 bytes. The last row has 4002 characters as
  // typed and passes because the two outer spaces go before the count. Line breaks inside the text
  // are kept, while those at its ends are trimmed.
  const Case cases[] = {
      {"\n\nFirst line\nsecond line\n\n", "First line\nsecond line"},
      {"  hello  ", "hello"},
      {"   ", std::nullopt},
      {"\n\r\n", std::nullopt},
      {"", std::nullopt},
      {repeat("\u20ac", 4000), repeat("\u20ac", 4000)},  // 12,000 bytes
      {repeat("x", 4001), std::nullopt},
      {" " + repeat("x", 4000) + " ", repeat("x", 4000)},
  };
  for (const Case& c : cases) {
    const auto call = new_message_call({kId, c.body, kReference});
    if (!c.sent) {
      ASSERT_FALSE(call) << c.body.size();
      expect_invalid(call.error(), invalid_message);
    } else {
      ASSERT_TRUE(call) << c.body.size();
      EXPECT_EQ(call->path, std::string("communications/conversations/") + kId + "/messages");
      EXPECT_EQ(call->body, (json{{"body", *c.sent}, {"clientReference", kReference}}));
    }
  }
  // The body is valid in these two calls, so the refusal can come only from the identifier being
  // tested.
  expect_invalid(new_message_call({kId, "fine", "DESKTOP-1"}).error(), invalid_message);
  // A bad conversation identifier gets the message sentence here, not the one messages_path gives
  // for the same mistake.
  expect_invalid(new_message_call({std::string(kId) + " ", "fine", kReference}).error(), invalid_message);
  // The reference goes out as received, braces and all.
  const std::string braced = std::string("{") + kReference + "}";
  EXPECT_EQ(new_message_call({kId, "fine", braced})->body.at("clientReference"), braced);
}

TEST(CommunicationsRecords, ReadFromTheDecodedObject) {
  const auto conversation =
      create_conversation_input_from_json(json{{"participantIds", {kId}}, {"title", nullptr}});
  EXPECT_EQ(conversation.participant_ids, std::vector<std::string>{kId});
  EXPECT_FALSE(conversation.title);
  // Reading does not validate: an empty list and an empty title come through unchanged, and ""
  // stays distinct from a null title. The limits are applied later, when new_conversation_call
  // builds the request.
  EXPECT_EQ(create_conversation_input_from_json(json{{"participantIds", json::array()}, {"title", ""}}).title, "");
  EXPECT_FALSE(conversation.client_reference);
  EXPECT_EQ(create_conversation_input_from_json(
                json{{"participantIds", {kId}}, {"title", nullptr}, {"clientReference", kReference}})
                .client_reference,
            kReference);
  const auto message = send_message_input_from_json(
      json{{"conversationId", kId}, {"body", "hi"}, {"clientReference", kReference}});
  EXPECT_EQ(message.conversation_id, kId);
  EXPECT_EQ(message.body, "hi");
  EXPECT_EQ(message.client_reference, kReference);
}

}  // namespace
}  // namespace korvane::communications
