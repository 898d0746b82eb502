#pragma once
// What a failed send of a queued change says about the change. The
// submitting commands and the outbox replay read it the same way, so a
// change they cannot confirm is never taken as made nor offered as refused.
#include "auth/desktop_auth_error.h"

namespace korvane::sync {

enum class FailedSend {
  // Nothing answered: the connection was refused, the name did not
  // resolve, the time-out passed or the connection dropped. The row waits
  // as it is.
  Offline,
  // Answered, but not in a way that says whether the cloud holds the change:
  // a 5xx (a gateway may fail after the cloud committed) or a 2xx whose body
  // cannot be read (a captive portal or a proxy's page in front of the
  // cloud). The row waits for a repeat under its own client reference.
  Unconfirmed,
  // A definite answer: the cloud's refusal, or a session or local error.
  Refused,
};

[[nodiscard]] FailedSend classify_failed_send(const auth::DesktopAuthError& error);

}  // namespace korvane::sync
