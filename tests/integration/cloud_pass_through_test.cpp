// A cloud reply a command answers as it came: checked once by the strict
// rules and handed to the page as the cloud's own text, so unusual but valid
// JSON arrives as the same value (no number rounded through a double, no
// escape rewritten), while a reply breaking the rules is still refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/app_state.h"
#include "commands/command_table.h"
#include "app/dispatcher.h"
#include "app/worker_pool.h"
#include "auth/authorized_request.h"
#include "auth/cloud_call.h"
#include "auth/cloud_error.h"
#include "session_fixture.h"
#include "support/command_replies.h"

namespace korvane::auth {
namespace {

using testing::api_path;

const std::string kRooms = api_path("front-desk/rooms");

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

class CloudPassThrough : public testing::SessionTest {
 protected:
  // What the page gets for a command whose body answers the cloud's reply to
  // GET front-desk/rooms, written by the dispatcher as for any command.
  shell::CommandReply page_reply_for(const std::string& cloud_body) {
    cloud_.serve_json("GET", kRooms, 200, cloud_body);
    commands::CommandTable table;
    const cloud::ApiBase api = testing::api_base(base_url());
    EXPECT_TRUE(commands::register_command(table, "get_desktop_status", [&](const commands::CommandInput&) {
      return commands::carried_reply(cloud_get(CloudCaller{db(), vault(), api}, "front-desk/rooms"));
    }));
    commands::AppState state;
    state.database = std::make_unique<database::Database>();
    app::WorkerPool workers(1);
    testing::ReplyRecorder recorder;
    app::serve_command(app::Dispatcher{table, workers, state}, "get_desktop_status", "{}", recorder.sink());
    EXPECT_TRUE(recorder.wait_for(1));
    return recorder.replies().front();
  }
};

TEST_F(CloudPassThrough, UnusualButValidRepliesReachThePageAsTheSameValue) {
  sign_in();
  const std::string bodies[] = {
      // Escapes of every kind, in keys and values, and raw UTF-8.
      R"({"text":"tab\t quote\" slash\/ nul\u0000 \u00e9\ud83d\ude00 caf)" "\xC3\xA9" R"(","k\u00e9y":"\u2028"})",
      // Numbers a double cannot hold exactly, or at all past 64 bits.
      R"({"big":123456789012345678901234567890,"precise":9007199254740993,"u64":18446744073709551615,)"
      R"("tiny":1e-400,"exp":2.50E+3,"neg":-0})",
      // Nesting just under the cloud limit, and white space kept as sent.
      nested_arrays(kCloudBodyMaxDepth),
      " {\n  \"rooms\" : [ ]\n} ",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body.substr(0, 60));
    const auto reply = page_reply_for(body);
    ASSERT_TRUE(reply.ok) << reply.json;
    EXPECT_EQ(reply.json, body);  // the page parses the cloud's own text
    EXPECT_EQ(nlohmann::json::parse(reply.json), nlohmann::json::parse(body));
  }
}

TEST_F(CloudPassThrough, RepliesBreakingTheStrictRulesAreStillRefused) {
  sign_in();
  const std::string refused = write_desktop_auth_error(map_cloud_error(CloudInvalidResponse{}));
  const std::string bodies[] = {
      R"({"rooms":[],"rooms":[]})",
      R"({"a":{"k":1,"\u006b":2}})",
      nested_arrays(kCloudBodyMaxDepth + 1),
      "{\"name\":\"\xff\"}",
      // Two lone surrogates that both read as U+FFFD name one key twice.
      R"({"\ud800":1,"\udbff":2})",
      R"({"n":1e400})",
      R"({"rooms":[]} trailing)",
      "",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body.substr(0, 60));
    const auto reply = page_reply_for(body);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json, refused);
  }
}

TEST_F(CloudPassThrough, ALoneSurrogateInAGuestNameArrivesAsTheReplacementCharacter) {
  sign_in();
  // A web client cut the guests' names inside an emoji: the high half of
  // one, the low half of another, a high half followed by another escape.
  const std::string body =
      R"({"guests":[{"firstName":"Ana \ud83d","lastName":"\uDC00Silva"},{"firstName":"\ud800\u0041"},)"
      R"({"firstName":"Rui \ud83d\ude00","notes":"\\ud800 is text"}]})";
  const auto reply = page_reply_for(body);
  ASSERT_TRUE(reply.ok) << reply.json;
  EXPECT_EQ(reply.json,
            R"({"guests":[{"firstName":"Ana \ufffd","lastName":"\ufffdSilva"},{"firstName":"\ufffd\u0041"},)"
            R"({"firstName":"Rui \ud83d\ude00","notes":"\\ud800 is text"}]})");
  const auto guests = nlohmann::json::parse(reply.json)["guests"];
  EXPECT_EQ(guests[0]["firstName"], "Ana \xEF\xBF\xBD");
  EXPECT_EQ(guests[0]["lastName"], "\xEF\xBF\xBDSilva");
  EXPECT_EQ(guests[1]["firstName"], "\xEF\xBF\xBD" "A");
  EXPECT_EQ(guests[2]["firstName"], "Rui \xF0\x9F\x98\x80");
  EXPECT_EQ(guests[2]["notes"], "\\ud800 is text");
}

}  // namespace
}  // namespace korvane::auth
