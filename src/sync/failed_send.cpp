#include "sync/failed_send.h"

#include "auth/cloud_error.h"

namespace korvane::sync {

namespace {

// Also what the request layer answers when the token refresh before the
// request met such a page.
constexpr std::string_view kUnreadableAnswerCode = "DESKTOP_API_RESPONSE_INVALID";

}  // namespace

FailedSend classify_failed_send(const auth::DesktopAuthError& error) {
  if (error.code == auth::kCloudUnreachableCode) return FailedSend::Offline;
  if (error.delivery == auth::CloudDelivery::ServerFailure ||
      error.delivery == auth::CloudDelivery::UnreadableSuccess || error.code == kUnreadableAnswerCode) {
    return FailedSend::Unconfirmed;
  }
  return FailedSend::Refused;
}

}  // namespace korvane::sync
