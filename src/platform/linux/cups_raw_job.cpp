#include "platform/linux/cups_raw_job.h"

#include <string>

#include "platform/linux/cups_connection.h"

namespace korvane::platform::cups {

namespace {

// IPP status codes 0x0000 to 0x00FF are successes.
constexpr int kLastSuccessStatus = 0x00FF;

void cancel_over_new_connection(const char* name, int job_id) {
  // Nothing more can be done when this fails: the server is gone or the job is.
  if (HttpConnection http = connect_to_print_server()) (void)cupsCancelJob2(http.get(), name, job_id, 0);
}

constexpr RawJobCalls kLibcups{
    &cupsCreateJob, &cupsStartDocument, &cupsWriteRequestData, &cupsFinishDocument, &cancel_over_new_connection,
};

std::unexpected<RawJobFailure> failed(RawJobStep step, std::string what) {
  const char* reason = cupsLastErrorString();
  return std::unexpected(RawJobFailure{step, what + ": " + (reason ? reason : "unknown")});
}

}  // namespace

const RawJobCalls& libcups_raw_job_calls() { return kLibcups; }

std::expected<void, RawJobFailure> run_raw_job(http_t* http, const char* name, const char* job_name,
                                               std::string_view bytes, const RawJobCalls& calls) {
  const int job_id = calls.create_job(http, name, job_name, 0, nullptr);
  if (job_id <= 0) return failed(RawJobStep::CreateJob, "create job");

  if (calls.start_document(http, name, job_id, job_name, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
    calls.cancel_job(name, job_id);
    return failed(RawJobStep::StartDocument, "start document");
  }
  // One write of the whole job: it is at most about 67 KB.
  if (calls.write_request_data(http, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
    // Finishing here would queue whatever part arrived as a complete job.
    calls.cancel_job(name, job_id);
    return failed(RawJobStep::Write, "write");
  }
  if (static_cast<int>(calls.finish_document(http, name)) > kLastSuccessStatus) {
    calls.cancel_job(name, job_id);
    return failed(RawJobStep::Write, "finish document");
  }
  return {};
}

}  // namespace korvane::platform::cups
