/*
 * Checks both ends of a call from the page: read_page_call turns a JSON message into an id, a
 * command name and argument text, and page_reply_text builds the answer. A refused message yields
 * an error with a text and, where one could be read, the call's id, which lets the page match the
 * refusal to its call. Arguments and reply values travel as JSON text, so the tests compare exact
 * strings.
 */
#include "shell/page_call.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane::shell {
namespace {

TEST(PageCall, ReadsIdNameAndArgumentsAsWritten) {
  auto call = read_page_call(R"({"id":42,"cmd":"get_desktop_status","args":{"b":[1,2.0],"a":null}})");
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->id, 42u);
  EXPECT_EQ(call->command, "get_desktop_status");
  // The arguments are parsed and written again: "a" now comes before "b", and 2.0 stays a float.
  EXPECT_EQ(call->args_json, R"({"a":null,"b":[1,2.0]})");
}

TEST(PageCall, MissingArgumentsAreAnEmptyObject) {
  // Zero is a valid id and must not be taken for a missing one.
  auto call = read_page_call(R"({"id":0,"cmd":"plugin:app|name"})");
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->args_json, "{}");
}

TEST(PageCall, LargestExactIdIsKept) {
  // This is 2^53 - 1, the largest integer up to which a double holds every whole number exactly.
  // The refusal table below has the next value, 9007199254740992.
  auto call = read_page_call(R"({"id":9007199254740991,"cmd":"x"})");
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->id, kMaxPageCallId);
}

// Refusals that still reach the page carry the call's id.
TEST(PageCall, RefusalsCarryTheIdWhenThereIsOne) {
  struct Case {
    const char* message;
    std::optional<std::uint64_t> id;
    const char* why;
  };
  // An id counts only if the whole text parses, so the messages with ids 10 and 11 are refused
  // without one. A repeated key, at the top or inside args, still leaves the id readable. The last
  // case breaks two rules, half a surrogate pair in a key and args given twice, and the broken
  // character is the one reported.
  const Case cases[] = {
      {R"({"id":7,"cmd":"a","cmd":"b"})", 7, "A command message must not repeat a key."},
      {R"({"id":7,"cmd":"a","args":{"k":1,"k":2}})", 7, "A command message must not repeat a key."},
      {R"({"id":8,"args":{}})", 8, "A command message must name its command."},
      {R"({"id":9,"cmd":12})", 9, "A command message must name its command."},
      {R"({"id":10,"cmd":"a"} trailing)", std::nullopt, "A command message could not be parsed as JSON."},
      {R"({"id":11,"cmd":"a",)", std::nullopt, "A command message could not be parsed as JSON."},
      {R"({"cmd":"a"})", std::nullopt, "A command message must carry its call id."},
      {R"({"id":-1,"cmd":"a"})", std::nullopt, "A command message must carry its call id."},
      {R"({"id":1.5,"cmd":"a"})", std::nullopt, "A command message must carry its call id."},
      {R"({"id":"1","cmd":"a"})", std::nullopt, "A command message must carry its call id."},
      {R"({"id":9007199254740992,"cmd":"a"})", std::nullopt, "A command message must carry its call id."},
      {R"(["id",1])", std::nullopt, "A command message must carry its call id."},
      // Half of an emoji pasted into a message box: answered, not dropped.
      {R"({"id":12,"cmd":"send_staff_message","args":{"body":"see you \ud83d"}})", 12,
       "The text holds a broken character (half of an emoji or symbol). Remove it and try again."},
      {R"({"id":13,"cmd":"a","args":{"\udc00":1},"args":2})", 13,
       "The text holds a broken character (half of an emoji or symbol). Remove it and try again."},
  };
  for (const auto& c : cases) {
    auto call = read_page_call(c.message);
    // The error may be read only on a refused call, so the loop must stop here if the message was
    // accepted.
    ASSERT_FALSE(call.has_value()) << c.message;
    EXPECT_EQ(call.error().id, c.id) << c.message;
    EXPECT_EQ(call.error().message, c.why) << c.message;
  }
}

TEST(PageCall, AWholeEmojiInTheArgumentsPasses) {
  auto call = read_page_call(R"({"id":14,"cmd":"send_staff_message","args":{"body":"see you \ud83d\ude00"}})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->args_json, "{\"body\":\"see you \xF0\x9F\x98\x80\"}");
}

TEST(PageCall, ReplyTextWrapsValueOrError) {
  // The second member is already JSON and is placed in the reply as it is, which is why the plain
  // error below carries its own quotes. An empty value becomes null, since nothing after "value":
  // would not be valid JSON. error_reply takes ordinary text and does the quoting itself.
  EXPECT_EQ(page_reply_text({true, R"({"a":1})"}), R"({"ok":true,"value":{"a":1}})");
  EXPECT_EQ(page_reply_text({true, ""}), R"({"ok":true,"value":null})");
  EXPECT_EQ(page_reply_text({false, R"("Command x not found")"}), R"({"ok":false,"error":"Command x not found"})");
  EXPECT_EQ(page_reply_text(error_reply("say \"no\"")), R"({"ok":false,"error":"say \"no\""})");
}

}  // namespace
}  // namespace korvane::shell
