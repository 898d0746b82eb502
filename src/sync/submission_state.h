#pragma once
// How a change the page submitted ended: sent and confirmed, waiting in the
// outbox, or refused and kept as a conflict.
#include <string_view>

namespace korvane::sync {

enum class SubmissionState { Synced, Queued, Conflict };

// "SYNCED", "QUEUED" or "CONFLICT", as the page reads them.
[[nodiscard]] std::string_view write_submission_state(SubmissionState state);

}  // namespace korvane::sync
