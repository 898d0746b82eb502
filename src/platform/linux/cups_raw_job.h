#pragma once
#include <cups/cups.h>

#include <expected>
#include <string_view>

#include "platform/linux/cups_connection.h"
#include "platform/print_spooler.h"

namespace korvane::platform::cups {

// The libcups calls a raw job makes, as a table so the order of the steps
// and the cancelling of a failed job can be checked without a server.
struct RawJobCalls {
  // Whether the server knows the queue `name`; false also when it did not answer.
  bool (*queue_exists)(http_t*, const char* name);
  int (*create_job)(http_t*, const char* name, const char* title, int num_options, cups_option_t* options);
  http_status_t (*start_document)(http_t*, const char* name, int job_id, const char* docname, const char* format,
                                  int last_document);
  http_status_t (*write_request_data)(http_t*, const char* buffer, size_t length);
  ipp_status_t (*finish_document)(http_t*, const char* name);
  // Cancels `job_id` over a connection of its own, within a budget of its
  // own: the job's connection may be in the middle of a request when a step
  // fails, and the job's budget may be spent by the wait that failed it. A
  // job left uncancelled could still print, and its reprint print twice.
  void (*cancel_job)(const char* name, int job_id);
};

// The real calls: IPP requests on the given connection only (the libcups
// conveniences cupsGetNamedDest and cupsCreateJob open connections of their
// own, outside any time-out, and wait minutes on a hung server).
[[nodiscard]] const RawJobCalls& libcups_raw_job_calls();

// Opens the queue `name` on `http`, creates one job on it, sends `bytes` as
// its only document in the raw format, and finishes it. Any step failing
// after the job exists cancels the job, so a partly sent receipt never prints.
[[nodiscard]] std::expected<void, RawJobFailure> run_raw_job(http_t* http, PrintServerBudget& budget, const char* name,
                                                            const char* job_name, std::string_view bytes,
                                                            const RawJobCalls& calls);

}  // namespace korvane::platform::cups
