/*
 * Turns JSON arguments into records, and records or identifiers into what a cloud request needs: a
 * path and, for a POST, a JSON body. The readers only unpack and apply no limits; the builders
 * check, and return either a finished result or an error with a fixed message. Every identifier
 * that goes into a path passes is_uuid_in_any_form first, which is why the path can be joined
 * without escaping. Nothing is sent from here and no state is kept.
 */
#include "communications/communication_inputs.h"

#include <algorithm>

#include "common/text_trim.h"
#include "common/uuid_text_forms.h"

namespace korvane::communications {

namespace {

// All refusals carry this one code; only the message tells them apart.
constexpr std::string_view kInvalidCode = "DESKTOP_COMMUNICATIONS_INVALID";

auth::DesktopAuthError invalid(std::string_view message) { return auth::auth_error(kInvalidCode, message); }

auth::DesktopAuthError invalid_conversation() { return invalid("The selected conversation is invalid."); }

// Also the answer to a malformed client reference: the page draws a fresh
// UUID, so only a caller that is not the page ever sees it.
auth::DesktopAuthError invalid_participants() { return invalid("Choose between 1 and 19 valid staff members."); }

// Code points of valid UTF-8: every byte that does not continue a sequence.
std::size_t code_points(std::string_view text) {
  // Continuation bytes look like 10xxxxxx, so masking with 0xC0 leaves 0x80. The two bytes 0xC3
  // 0xA9 of one accented letter count as 1, since only the first survives the test.
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string conversation_path(std::string_view conversation_id) {
  return "communications/conversations/" + std::string(conversation_id);
}

}  // namespace

CreateConversationInput create_conversation_input_from_json(const nlohmann::json& object) {
  CreateConversationInput input;
  input.participant_ids = object.at("participantIds").get<std::vector<std::string>>();
  // at() throws when the key is missing, so "title" must be there, as null when no title is given.
  // "clientReference" is looked up with find and may be absent.
  if (const auto& title = object.at("title"); !title.is_null()) input.title = title.get<std::string>();
  if (const auto reference = object.find("clientReference"); reference != object.end() && !reference->is_null()) {
    input.client_reference = reference->get<std::string>();
  }
  return input;
}

SendMessageInput send_message_input_from_json(const nlohmann::json& object) {
  return SendMessageInput{object.at("conversationId").get<std::string>(), object.at("body").get<std::string>(),
                          object.at("clientReference").get<std::string>()};
}

std::expected<std::string, auth::DesktopAuthError> messages_path(std::string_view conversation_id) {
  if (!common::is_uuid_in_any_form(conversation_id)) return std::unexpected(invalid_conversation());
  return conversation_path(conversation_id) + "/messages";
}

std::expected<CloudCall, auth::DesktopAuthError> read_mark_call(std::string_view conversation_id) {
  if (!common::is_uuid_in_any_form(conversation_id)) return std::unexpected(invalid_conversation());
  // An empty object still counts as a body; a null one would mean none.
  return CloudCall{conversation_path(conversation_id) + "/read", nlohmann::json::object()};
}

std::expected<CloudCall, auth::DesktopAuthError> new_conversation_call(const CreateConversationInput& input) {
  const auto& ids = input.participant_ids;
  // Duplicates are neither merged nor refused: the same identifier twice uses two of the 19
  // places.
  if (ids.empty() || ids.size() > kMaxParticipants ||
      !std::all_of(ids.begin(), ids.end(), [](const std::string& id) { return common::is_uuid_in_any_form(id); })) {
    return std::unexpected(invalid_participants());
  }
  nlohmann::json body = nlohmann::json::object();
  body["participantIds"] = ids;
  // The title key is always sent, null when there is none, whereas clientReference is left out
  // altogether when not given.
  body["title"] = nullptr;
  if (input.title) {
    const std::string_view title = common::trim_white_space(*input.title);
    const std::size_t length = code_points(title);
    // A title of white space alone trims to length 0 and is refused here; it is not taken as "no
    // title".
    if (length < kMinTitleCharacters || length > kMaxTitleCharacters) {
      return std::unexpected(invalid("Group names must be between 2 and 120 characters."));
    }
    body["title"] = std::string(title);
  }
  if (input.client_reference) {
    if (!common::is_uuid_in_any_form(*input.client_reference)) return std::unexpected(invalid_participants());
    body["clientReference"] = *input.client_reference;
  }
  return CloudCall{"communications/conversations", std::move(body)};
}

std::expected<CloudCall, auth::DesktopAuthError> new_message_call(const SendMessageInput& input) {
  // A view into input.body, copied only when the JSON is built.
  const std::string_view body = common::trim_white_space(input.body);
  const std::size_t length = code_points(body);
  // One message answers all of these failures. The length is that of the trimmed text, so 4000
  // characters with a trailing newline still pass.
  if (!common::is_uuid_in_any_form(input.conversation_id) || !common::is_uuid_in_any_form(input.client_reference) ||
      length == 0 || length > kMaxMessageCharacters) {
    return std::unexpected(invalid("The message is empty, too long, or has an invalid reference."));
  }
  nlohmann::json message = nlohmann::json::object();
  message["body"] = std::string(body);
  message["clientReference"] = input.client_reference;
  return CloudCall{conversation_path(input.conversation_id) + "/messages", std::move(message)};
}

}  // namespace korvane::communications
