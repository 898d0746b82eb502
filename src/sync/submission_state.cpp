#include "sync/submission_state.h"

namespace korvane::sync {

std::string_view write_submission_state(SubmissionState state) {
  switch (state) {
    case SubmissionState::Synced:
      return "SYNCED";
    case SubmissionState::Queued:
      return "QUEUED";
    case SubmissionState::Conflict:
      break;
  }
  return "CONFLICT";
}

}  // namespace korvane::sync
