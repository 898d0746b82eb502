// The six communications commands as the page calls them, through the
// executable's command table, against the fake cloud: the checks at their
// edges, the array forms of the inputs, and what reaches the cloud.
#include <nlohmann/json.hpp>

#include "app/dispatcher.h"
#include "app/desktop_commands.h"
#include "session_fixture.h"
#include "support/command_replies.h"

namespace korvane::app {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using testing::api_path;

// The lowercase, hyphenated spelling. The other accepted spellings are tested against it, and
// SetUp serves its messages path.
constexpr const char* kConversation = "9f8e7d6c-5b4a-4c3d-8e2f-1a0b9c8d7e6f";
constexpr const char* kReference = "2c4e6a8b-0d1f-4a3c-9e5b-7d9f1b3d5f7a";
const std::string kConversations = api_path("communications/conversations");
const std::string kMessages = api_path(std::string("communications/conversations/") + kConversation + "/messages");
// Served for each posted message and compared with the command's reply after parsing both.
const std::string kMessageReply =
    R"({"id":"m-1","body":"Hello","senderId":"s","createdAt":"2025-07-14T09:00:00Z"})";

// Distinct, well-formed ids that differ in their last group: ids(2) ends in 000000000000 and
// 000000000001, and ids(0) is an empty list.
std::vector<std::string> ids(std::size_t count) {
  std::vector<std::string> list;
  for (std::size_t i = 0; i < count; ++i) {
    // Room for any count: the prefix, up to 20 digits and the terminator.
    char text[48];
    // The counter is padded to 12 digits, which with the 24 characters before it gives the 36 of a
    // hyphenated UUID.
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012zu", i);
    list.emplace_back(text);
  }
  return list;
}

// Commands take the whole way from JSON text through the table and a worker to a recorded reply.
// Tests compare that reply and then the cloud's log, which starts empty after SetUp.
class CommunicationCommands : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so it has to be
    // asked for here before the fixture's members are used.
    if (IsSkipped() || HasFatalFailure()) return;
    sign_in();
    // Signing in comes first, while the fixture still holds the database and the vault. From here
    // on state_ owns both, and the commands reach them there.
    state_.database = std::move(db_);
    state_.vault = std::move(vault_);
    cloud_.serve_json("GET", api_path("communications/staff"), 200, R"([{"id":"a","firstName":"Rui"}])");
    cloud_.serve_json("GET", kConversations, 200, R"([])");
    cloud_.serve_json("POST", kConversations, 201, R"({"id":"9f8e7d6c-5b4a-4c3d-8e2f-1a0b9c8d7e6f"})");
    cloud_.serve_json("GET", kMessages, 200, R"({"items":[],"nextCursor":null})");
    cloud_.serve_json("POST", kMessages, 201, kMessageReply);
    // Last, so that the sign-in is not counted when a test expects an empty log or an exact number
    // of requests.
    cloud_.clear_log();
  }

  // The reply is awaited before the recorder goes out of scope. If none comes, the expectation
  // fails and a default reply is returned, because front() on an empty list would be undefined.
  shell::CommandReply call(std::string command, const ordered_json& args) {
    testing::ReplyRecorder recorder;
    serve_command(Dispatcher{table_, workers_, state_}, std::move(command), args.dump(), recorder.sink());
    EXPECT_TRUE(recorder.wait_for(1));
    const auto replies = recorder.replies();
    return replies.empty() ? shell::CommandReply{} : replies.front();
  }

  // The input may be an object or an array; it is passed on under "input" unchanged, so both forms
  // go through the same command.
  shell::CommandReply create(const ordered_json& input) {
    return call("create_communication_conversation", ordered_json{{"apiBaseUrl", base_url()}, {"input", input}});
  }
  shell::CommandReply send(const ordered_json& input) {
    return call("send_communication_message", ordered_json{{"apiBaseUrl", base_url()}, {"input", input}});
  }

  // Replies are compared as text, so code must come before message; ordered_json keeps that order.
  // The code is the same for every refused input, and the message tells which check spoke.
  static shell::CommandReply invalid(std::string_view message) {
    return {false, ordered_json{{"code", "DESKTOP_COMMUNICATIONS_INVALID"}, {"message", message}}.dump()};
  }

  const commands::CommandTable table_ = desktop_command_table();
  commands::AppState state_;
  // Declared last and so destroyed first: the table and the state handed to each dispatcher still
  // exist while the pool is shut down.
  WorkerPool workers_{2};
};

// The staff reply has id before firstName. Parsing it into a key-sorting json and writing it again
// would swap the two, and this text comparison would fail.
TEST_F(CommunicationCommands, TheReadsPassTheCloudsAnswerThrough) {
  EXPECT_EQ(call("load_communication_staff", ordered_json{{"apiBaseUrl", base_url()}}),
            (shell::CommandReply{true, R"([{"id":"a","firstName":"Rui"}])"}));  // as the cloud wrote it
  EXPECT_EQ(call("load_communication_conversations", ordered_json{{"apiBaseUrl", base_url()}}),
            (shell::CommandReply{true, "[]"}));
  EXPECT_EQ(call("load_communication_messages", ordered_json{{"apiBaseUrl", base_url()}, {"conversationId", kConversation}}),
            (shell::CommandReply{true, R"({"items":[],"nextCursor":null})"}));
  // No paging parameters.
  EXPECT_EQ(cloud_.requests_to("GET", kMessages).at(0).target, kMessages);
}

TEST_F(CommunicationCommands, TheInputIsCheckedBeforeTheBaseAddress) {
  // Both arguments are wrong here, so the reply shows which check runs first. The next call mends
  // the id, and only then does the address get its error.
  EXPECT_EQ(call("mark_communication_read", ordered_json{{"apiBaseUrl", "not a url"}, {"conversationId", "x"}}),
            invalid("The selected conversation is invalid."));
  const auto address = call("mark_communication_read", ordered_json{{"apiBaseUrl", "not a url"}, {"conversationId", kConversation}});
  EXPECT_FALSE(address.ok);
  EXPECT_NE(address.json.find("DESKTOP_API_INVALID"), std::string::npos) << address.json;
}

TEST_F(CommunicationCommands, ConversationIdsInEachFormAreUsedAsReceived) {
  // Upper case, no hyphens, the urn:uuid: prefix and braces.
  for (const std::string& id : {std::string("9F8E7D6C-5B4A-4C3D-8E2F-1A0B9C8D7E6F"),
                               std::string("9f8e7d6c5b4a4c3d8e2f1a0b9c8d7e6f"), "urn:uuid:" + std::string(kConversation),
                               "{" + std::string(kConversation) + "}"}) {
    // Routes are served under the id exactly as spelled. Had the command rewritten it to the usual
    // form, the messages would still load from the path SetUp serves, so the path checks below are
    // what would notice.
    const std::string base = api_path("communications/conversations/" + id);
    cloud_.serve_json("GET", base + "/messages", 200, R"({"items":[]})");
    cloud_.serve_json("POST", base + "/read", 200, R"({"ok":true})");
    cloud_.clear_log();
    ASSERT_TRUE(call("load_communication_messages", ordered_json{{"apiBaseUrl", base_url()}, {"conversationId", id}}).ok)
        << id;
    ASSERT_TRUE(call("mark_communication_read", ordered_json{{"apiBaseUrl", base_url()}, {"conversationId", id}}).ok)
        << id;
    const auto requests = cloud_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, base + "/messages");
    EXPECT_EQ(requests[1].path, base + "/read");
    // Marking as read has nothing to tell, yet it posts an empty JSON object and not an empty
    // body.
    EXPECT_EQ(requests[1].body, "{}");
  }
  cloud_.clear_log();
  // Ids are not trimmed, so one trailing space is enough for a refusal. An id of ".." would, as a
  // path segment, lead up to another address.
  for (const char* command : {"load_communication_messages", "mark_communication_read"}) {
    EXPECT_EQ(call(command, ordered_json{{"apiBaseUrl", base_url()}, {"conversationId", std::string(kConversation) + " "}}),
              invalid("The selected conversation is invalid."));
    EXPECT_EQ(call(command, ordered_json{{"apiBaseUrl", base_url()}, {"conversationId", ".."}}),
              invalid("The selected conversation is invalid."));
  }
  EXPECT_TRUE(cloud_.requests().empty());
}

TEST_F(CommunicationCommands, ParticipantAndTitleLimitsAtTheirEdges) {
  const auto too_many = invalid("Choose between 1 and 19 valid staff members.");
  const auto bad_title = invalid("Group names must be between 2 and 120 characters.");
  EXPECT_EQ(create({{"participantIds", ids(0)}}), too_many);
  // Too many people and too short a title at once: the staff message shows that participants are
  // checked before the title.
  EXPECT_EQ(create({{"participantIds", ids(20)}, {"title", "x"}}), too_many);
  EXPECT_EQ(create({{"participantIds", {ids(1)[0], "nope"}}, {"title", "x"}}), too_many);
  // An empty title is refused even for one participant, while a missing or null one is accepted
  // further down.
  EXPECT_EQ(create({{"participantIds", ids(1)}, {"title", ""}}), bad_title);
  // Three characters as typed, one after trimming, which is below the minimum of 2.
  EXPECT_EQ(create({{"participantIds", ids(2)}, {"title", " a "}}), bad_title);
  std::string long_title;
  // Each letter takes two bytes in UTF-8, so this title is 121 characters and 242 bytes.
  for (int i = 0; i < 121; ++i) long_title += "\u00e9";
  EXPECT_EQ(create({{"participantIds", ids(2)}, {"title", long_title}}), bad_title);
  EXPECT_TRUE(cloud_.requests().empty());

  ASSERT_TRUE(create({{"participantIds", ids(1)}}).ok);
  // The unknown member is ignored and does not travel: the body compared below holds just the two
  // known ones.
  ASSERT_TRUE(create({{"participantIds", ids(19)}, {"title", nullptr}, {"extra", 1}}).ok);
  long_title.erase(long_title.size() - 2);  // 120 letters, 240 bytes
  // With the space and the tab the title has 122 characters, so it passes only if it is trimmed
  // before it is measured. Its 240 bytes show that the limit of 120 counts characters.
  ASSERT_TRUE(create({{"participantIds", ids(2)}, {"title", " " + long_title + "\t"}}).ok);
  ASSERT_TRUE(create(ordered_json::array({ids(2), "Night shift"})).ok);  // the array form
  const auto sent = cloud_.requests_to("POST", kConversations);
  ASSERT_EQ(sent.size(), 4u);
  // Bodies are parsed first, so key order is ignored here. A missing title is sent as null, and
  // without a client reference no such member appears.
  EXPECT_EQ(json::parse(sent[0].body), (json{{"participantIds", ids(1)}, {"title", nullptr}}));
  EXPECT_EQ(json::parse(sent[1].body), (json{{"participantIds", ids(19)}, {"title", nullptr}}));
  EXPECT_EQ(json::parse(sent[2].body), (json{{"participantIds", ids(2)}, {"title", long_title}}));
  EXPECT_EQ(json::parse(sent[3].body), (json{{"participantIds", ids(2)}, {"title", "Night shift"}}));
}

TEST_F(CommunicationCommands, AClientReferenceTravelsInTheObjectFormOnlyAndMustBeAUuid) {
  ASSERT_TRUE(create({{"participantIds", ids(2)}, {"title", "Night shift"}, {"clientReference", kReference}}).ok);
  // A bad reference is answered with the message about staff members; there is no wording of its
  // own.
  EXPECT_EQ(create({{"participantIds", ids(2)}, {"title", "Night shift"}, {"clientReference", "DESKTOP-1"}}),
            invalid("Choose between 1 and 19 valid staff members."));
  // The array form has room for two elements, so a reference added as a third fails the length
  // check and is not silently dropped.
  const auto three = create(ordered_json::array({ids(2), "Night shift", kReference}));
  EXPECT_FALSE(three.ok);
  EXPECT_NE(three.json.find("CreateConversationInput with 2 elements"), std::string::npos) << three.json;
  const auto sent = cloud_.requests_to("POST", kConversations);
  ASSERT_EQ(sent.size(), 1u);
  // Compared as text: the members go out in alphabetical order, with the reference first.
  EXPECT_EQ(sent[0].body,
            R"({"clientReference":")" + std::string(kReference) +
                R"(","participantIds":[")" + ids(2)[0] + R"(",")" + ids(2)[1] + R"("],"title":"Night shift"})");
}

TEST_F(CommunicationCommands, ArrayInputsMustHaveTheirExactLengthAndMissingMembersAreRefusedByTheShell) {
  const auto short_conversation = create(ordered_json::array({ids(1)}));
  EXPECT_FALSE(short_conversation.ok);
  // Looked for in two pieces, which leaves the words between them unchecked.
  EXPECT_NE(short_conversation.json.find("invalid length 1, expected"), std::string::npos) << short_conversation.json;
  EXPECT_NE(short_conversation.json.find("CreateConversationInput with 2"), std::string::npos)
      << short_conversation.json;
  const auto long_message = send(ordered_json::array({kConversation, "Hi", kReference, "x"}));
  EXPECT_FALSE(long_message.ok);
  EXPECT_NE(long_message.json.find("SendMessageInput with 3"), std::string::npos) << long_message.json;
  // The object form may leave out the title but not the participants, and the error names the
  // missing member.
  const auto missing = create(ordered_json{{"title", "Night shift"}});
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.json.find("participantIds"), std::string::npos) << missing.json;
  EXPECT_TRUE(cloud_.requests().empty());
}

TEST_F(CommunicationCommands, MessageBodyLimitsAtTheirEdgesAndTheReferenceAsReceived) {
  const auto refused = invalid("The message is empty, too long, or has an invalid reference.");
  std::string longest;
  for (int i = 0; i < 4000; ++i) longest += "\u20ac";  // 12,000 bytes
  // Nothing but whitespace, so the body is empty once trimmed.
  EXPECT_EQ(send({{"conversationId", kConversation}, {"body", " \n\t "}, {"clientReference", kReference}}), refused);
  // One character more, 4001 in all, is too long, while the 4000 alone pass below despite their
  // 12,000 bytes: characters are counted, not bytes.
  EXPECT_EQ(send({{"conversationId", kConversation}, {"body", longest + "x"}, {"clientReference", kReference}}),
            refused);
  EXPECT_EQ(send({{"conversationId", kConversation}, {"body", "Hello"}, {"clientReference", "DESKTOP-1"}}), refused);
  EXPECT_TRUE(cloud_.requests().empty());

  const auto sent = send({{"conversationId", kConversation}, {"body", longest}, {"clientReference", kReference}});
  ASSERT_TRUE(sent.ok) << sent.json;
  EXPECT_EQ(json::parse(sent.json), json::parse(kMessageReply));
  // Line breaks at both ends are trimmed and the one in the middle stays, as the second request's
  // body shows.
  ASSERT_TRUE(send(ordered_json::array({kConversation, "\n\nLine one\nline two\n", kReference})).ok);
  const auto requests = cloud_.requests_to("POST", kMessages);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(json::parse(requests[0].body), (json{{"body", longest}, {"clientReference", kReference}}));
  EXPECT_EQ(requests[1].body, R"({"body":"Line one\nline two","clientReference":"2c4e6a8b-0d1f-4a3c-9e5b-7d9f1b3d5f7a"})");
}

TEST_F(CommunicationCommands, A401IsRefreshedOnceAndTheMessageSentOnceMore) {
  // The sign-in's access token stops being accepted, so the first attempt is refused and the
  // command has to refresh before it repeats the message.
  cloud_.expire_access_tokens();
  ASSERT_TRUE(send({{"conversationId", kConversation}, {"body", "Hello"}, {"clientReference", kReference}}).ok);
  EXPECT_EQ(cloud_.count("POST", api_path("auth/refresh")), 1u);
  const auto requests = cloud_.requests_to("POST", kMessages);
  ASSERT_EQ(requests.size(), 2u);
  // The second attempt must carry the renewed token; sending the old cookie again would be refused
  // once more.
  EXPECT_NE(requests[0].cookie, requests[1].cookie);
  EXPECT_EQ(requests[0].body, requests[1].body);  // the same reference: the cloud can tell it is one message
}

TEST_F(CommunicationCommands, AnEmptyReplyIsRefusedAndAnUnreachableCloudIsReportedAsIs) {
  // A 204 is a success without a body. The command needs the stored message back, so it reports an
  // invalid response.
  cloud_.fail_with_status("POST", kMessages, 204);
  EXPECT_EQ(send({{"conversationId", kConversation}, {"body", "Hello"}, {"clientReference", kReference}}),
            (shell::CommandReply{false, R"({"code":"DESKTOP_API_RESPONSE_INVALID","message":"The cloud returned an invalid response."})"}));

  const std::string closed = unreachable_url();
  // Reading and sending give the same reply when the cloud is away; the message gets no error of
  // its own.
  const shell::CommandReply unreachable{
      false, R"({"code":"DESKTOP_CLOUD_UNREACHABLE","message":"The cloud cannot be reached. Local data remains available."})"};
  EXPECT_EQ(call("load_communication_conversations", ordered_json{{"apiBaseUrl", closed}}), unreachable);
  EXPECT_EQ(call("send_communication_message",
                 ordered_json{{"apiBaseUrl", closed},
                              {"input", {{"conversationId", kConversation}, {"body", "Hi"}, {"clientReference", kReference}}}}),
            unreachable);
  // An undelivered message is not queued for a later replay, so the caller has to send it again.
  EXPECT_EQ(call("get_desktop_outbox", ordered_json::object()), (shell::CommandReply{true, "[]"}));
}

}  // namespace
}  // namespace korvane::app
