#pragma once
// The argument records of the communications commands and the workstation's
// checks on them, which build the request each command sends.
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth/desktop_auth_error.h"

namespace korvane::communications {

inline constexpr std::size_t kMaxParticipants = 19;
inline constexpr std::size_t kMinTitleCharacters = 2;
inline constexpr std::size_t kMaxTitleCharacters = 120;
inline constexpr std::size_t kMaxMessageCharacters = 4000;

// Fields in this order: participantIds, title (absent or null: no title),
// clientReference (object form only; absent or null: none). The reference
// lets the cloud answer a repeated creation with the conversation it made.
struct CreateConversationInput {
  std::vector<std::string> participant_ids;
  std::optional<std::string> title;
  std::optional<std::string> client_reference;
};

// Fields in this order: conversationId, body, clientReference.
struct SendMessageInput {
  std::string conversation_id;
  std::string body;
  std::string client_reference;
};

// From the object the command's argument reader hands over (every declared
// field present, an absent optional one as null).
[[nodiscard]] CreateConversationInput create_conversation_input_from_json(const nlohmann::json& object);
[[nodiscard]] SendMessageInput send_message_input_from_json(const nlohmann::json& object);

struct CloudCall {
  std::string path;
  nlohmann::json body;  // null: none
};

// The identifier must be a UUID in one of its written forms; it goes into the
// path as received.
[[nodiscard]] std::expected<std::string, auth::DesktopAuthError> messages_path(std::string_view conversation_id);
[[nodiscard]] std::expected<CloudCall, auth::DesktopAuthError> read_mark_call(std::string_view conversation_id);

// 1 to 19 identifiers, each a UUID, checked before the title; a title given
// must have 2 to 120 code points once trimmed; a client reference given must
// be a UUID, and goes into the body as received.
[[nodiscard]] std::expected<CloudCall, auth::DesktopAuthError> new_conversation_call(
    const CreateConversationInput& input);

// Both identifiers UUIDs, the trimmed body 1 to 4000 code points.
[[nodiscard]] std::expected<CloudCall, auth::DesktopAuthError> new_message_call(const SendMessageInput& input);

}  // namespace korvane::communications
