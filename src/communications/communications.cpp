/*
 * Runs the six cloud calls. The three loads go through get and the three changes through post;
 * both end in send, the one place that reads the base address and makes the CloudCaller. Where a
 * call takes an identifier or a record, its path or request is built first, and an error there or
 * in the address is returned unchanged before any request is made. No state is kept between calls.
 */
#include "communications/communications.h"

namespace korvane::communications {

namespace {

// The request layer's part, once the input has passed: the base address, then
// the call.
template <typename Call>
CloudAnswer send(database::Database& database, platform::CredentialVault& vault, std::string_view api_base_url,
                 Call call) {
  auto api = auth::read_api_base(api_base_url);
  if (!api) return std::unexpected(std::move(api.error()));
  // The CloudCaller is a temporary that lives until the call returns, so a callable must not keep
  // a reference to it.
  return call(auth::CloudCaller{database, vault, *api});
}

CloudAnswer get(database::Database& database, platform::CredentialVault& vault, std::string_view api_base_url,
                std::string_view path) {
  // Capturing the path by reference is sound because send runs the lambda before it returns.
  return send(database, vault, api_base_url,
              [&](const auth::CloudCaller& caller) { return auth::cloud_get(caller, path); });
}

// Takes the builder's whole result, error included, so the callers can pass it straight in without
// testing it.
CloudAnswer post(database::Database& database, platform::CredentialVault& vault, std::string_view api_base_url,
                 std::expected<CloudCall, auth::DesktopAuthError> call) {
  // With both a bad identifier and a bad address, the caller gets the identifier's error. Past
  // this test the lambda can dereference the call freely.
  if (!call) return std::unexpected(std::move(call.error()));
  return send(database, vault, api_base_url,
              [&](const auth::CloudCaller& caller) { return auth::cloud_post(caller, call->path, call->body); });
}

}  // namespace

CloudAnswer load_communication_staff(database::Database& database, platform::CredentialVault& vault,
                                     std::string_view api_base_url) {
  return get(database, vault, api_base_url, "communications/staff");
}

CloudAnswer load_communication_conversations(database::Database& database, platform::CredentialVault& vault,
                                             std::string_view api_base_url) {
  return get(database, vault, api_base_url, "communications/conversations");
}

CloudAnswer load_communication_messages(database::Database& database, platform::CredentialVault& vault,
                                        std::string_view api_base_url, std::string_view conversation_id) {
  auto path = messages_path(conversation_id);
  if (!path) return std::unexpected(std::move(path.error()));
  // get receives only a view, so the string must stay in the local variable until the call is
  // done.
  return get(database, vault, api_base_url, *path);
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
  // Marking as read is a POST whose body is the empty object from read_mark_call; the identifier
  // travels in the path alone.
  return post(database, vault, api_base_url, read_mark_call(conversation_id));
}

}  // namespace korvane::communications
