#include "communications/communications.h"

#include "auth/authorized_request.h"

namespace korvane::communications {

namespace {

CloudAnswer post(database::Database& database, platform::CredentialVault& vault, std::string_view api_base_url,
                 std::expected<CloudCall, auth::DesktopAuthError> call) {
  if (!call) return std::unexpected(std::move(call.error()));
  return auth::post_json(database, vault, api_base_url, call->path, call->body);
}

}  // namespace

CloudAnswer load_communication_staff(database::Database& database, platform::CredentialVault& vault,
                                     std::string_view api_base_url) {
  return auth::get_json(database, vault, api_base_url, "communications/staff");
}

CloudAnswer load_communication_conversations(database::Database& database, platform::CredentialVault& vault,
                                             std::string_view api_base_url) {
  return auth::get_json(database, vault, api_base_url, "communications/conversations");
}

CloudAnswer load_communication_messages(database::Database& database, platform::CredentialVault& vault,
                                        std::string_view api_base_url, std::string_view conversation_id) {
  auto path = messages_path(conversation_id);
  if (!path) return std::unexpected(std::move(path.error()));
  return auth::get_json(database, vault, api_base_url, *path);
}

CloudAnswer create_communication_conversation(database::Database& database, platform::CredentialVault& vault,
                                              std::string_view api_base_url, const CreateConversationInput& input) {
  return post(database, vault, api_base_url, new_conversation_call(input));
}

CloudAnswer send_communication_message(database::Database& database, platform::CredentialVault& vault,
                                       std::string_view api_base_url, const SendMessageInput& input) {
  return post(database, vault, api_base_url, new_message_call(input));
}

CloudAnswer mark_communication_read(database::Database& database, platform::CredentialVault& vault,
                                    std::string_view api_base_url, std::string_view conversation_id) {
  return post(database, vault, api_base_url, read_mark_call(conversation_id));
}

}  // namespace korvane::communications
