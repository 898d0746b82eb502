#pragma once
// Staff conversations at the cloud. No local permission check and nothing
// kept or queued: who may read or write what is the cloud's to decide, and a
// workstation without a session is refused by the request layer itself. The
// base address is read only once the input has passed its check.
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/cloud_call.h"
#include "communications/communication_inputs.h"
#include "database/database.h"
#include "platform/credential_vault.h"

namespace korvane::communications {

using auth::CloudAnswer;

[[nodiscard]] CloudAnswer load_communication_staff(database::Database& database, platform::CredentialVault& vault,
                                                   std::string_view api_base_url);
[[nodiscard]] CloudAnswer load_communication_conversations(database::Database& database,
                                                           platform::CredentialVault& vault,
                                                           std::string_view api_base_url);
[[nodiscard]] CloudAnswer load_communication_messages(database::Database& database, platform::CredentialVault& vault,
                                                      std::string_view api_base_url,
                                                      std::string_view conversation_id);
[[nodiscard]] CloudAnswer create_communication_conversation(database::Database& database,
                                                            platform::CredentialVault& vault,
                                                            std::string_view api_base_url,
                                                            const CreateConversationInput& input);
[[nodiscard]] CloudAnswer send_communication_message(database::Database& database, platform::CredentialVault& vault,
                                                     std::string_view api_base_url, const SendMessageInput& input);
[[nodiscard]] CloudAnswer mark_communication_read(database::Database& database, platform::CredentialVault& vault,
                                                  std::string_view api_base_url, std::string_view conversation_id);

}  // namespace korvane::communications
