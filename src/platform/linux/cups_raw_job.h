#pragma once
#include <cups/cups.h>

#include <expected>
#include <string_view>

#include "platform/print_spooler.h"

namespace korvane::platform::cups {

// The libcups calls a raw job makes, as a table so the order of the steps
// and the cancelling of a failed job can be checked without a server.
struct RawJobCalls {
  int (*create_job)(http_t*, const char* name, const char* title, int num_options, cups_option_t* options);
  http_status_t (*start_document)(http_t*, const char* name, int job_id, const char* docname, const char* format,
                                  int last_document);
  http_status_t (*write_request_data)(http_t*, const char* buffer, size_t length);
  ipp_status_t (*finish_document)(http_t*, const char* name);
  // Cancels `job_id` over a connection of its own: the job's connection may
  // be in the middle of a request when a step fails.
  void (*cancel_job)(const char* name, int job_id);
};

// The real libcups functions.
[[nodiscard]] const RawJobCalls& libcups_raw_job_calls();

// Creates one job on `http` for the queue `name`, sends `bytes` as its only
// document in the raw format, and finishes it. Any step failing after the
// job exists cancels the job, so a partly sent receipt never prints.
[[nodiscard]] std::expected<void, RawJobFailure> run_raw_job(http_t* http, const char* name, const char* job_name,
                                                            std::string_view bytes, const RawJobCalls& calls);

}  // namespace korvane::platform::cups
