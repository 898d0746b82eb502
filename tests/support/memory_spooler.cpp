/*
 * Implements the print spooler on plain vectors that a test fills in beforehand and inspects
 * afterwards.
 */
#include "memory_spooler.h"

#include <algorithm>

namespace korvane::testing {

std::expected<platform::PrinterDestinations, platform::SpoolerError> MemorySpooler::list_destinations() {
  if (fail_listing) return std::unexpected(platform::SpoolerError{"injected listing failure"});
  return platform::PrinterDestinations{queues, default_queue};
}

std::expected<void, platform::RawJobFailure> MemorySpooler::submit_raw_job(std::string_view printer,
                                                                          std::string_view job_name,
                                                                          std::string_view bytes) {
  // Recorded before any check, so refused jobs count as attempts too.
  attempts_.emplace_back(printer);
  // An unknown queue fails at the Open step even when fail_job_at asks for another step; the
  // injected failure applies to known queues only.
  if (std::find(queues.begin(), queues.end(), printer) == queues.end()) {
    return std::unexpected(platform::RawJobFailure{platform::RawJobStep::Open, "no such queue"});
  }
  if (fail_job_at) return std::unexpected(platform::RawJobFailure{*fail_job_at, "injected failure"});
  jobs_.push_back(Job{std::string(printer), std::string(job_name), std::string(bytes)});
  return {};
}

}  // namespace korvane::testing
