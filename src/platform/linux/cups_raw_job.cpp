/*
 * Sends one raw document to a CUPS queue in a fixed order: look the queue up, create a job, start
 * its document, write the bytes, finish. run_raw_job drives these steps through a RawJobCalls
 * table and stops at the first that fails; the helpers before it build the IPP requests behind the
 * table's real entries. The id from the create step is what later failures pass to cancel_job. The
 * caller's budget is consulted through ran_out, which picks the failure text and can overrule an
 * apparent success.
 */
#include "platform/linux/cups_raw_job.h"

#include <string>

namespace korvane::platform::cups {

namespace {

// IPP status codes 0x0000 to 0x00FF are successes.
constexpr int kLastSuccessStatus = 0x00FF;

std::string printer_uri(const char* name) {
  char uri[HTTP_MAX_URI];
  // The URI only names the queue inside the request; the server that gets it is whichever one the
  // connection leads to. The coding flag percent-encodes reserved characters in the parts.
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   name);
  return uri;
}

struct IppCloser {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppMessage = std::unique_ptr<ipp_t, IppCloser>;

ipp_t* printer_request(ipp_op_t operation, const char* name) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printer_uri(name).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  return request;
}

// No response at all counts as failure. Status 0x0001 passes, while 0x0406 (not found) is above
// 0x00FF and fails.
bool answered_with_success(const IppMessage& response) {
  return response && static_cast<int>(ippGetStatusCode(response.get())) <= kLastSuccessStatus;
}

bool queue_exists_on(http_t* http, const char* name) {
  ipp_t* request = printer_request(IPP_OP_GET_PRINTER_ATTRIBUTES, name);
  // Only the status of the reply matters, so a single attribute is asked for to keep it small.
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
  // cupsDoRequest takes the request over.
  const IppMessage response(cupsDoRequest(http, request, "/"));
  return answered_with_success(response);
}

int create_job_on(http_t* http, const char* name, const char* title, int num_options, cups_option_t* options) {
  ipp_t* request = printer_request(IPP_OP_CREATE_JOB, name);
  if (title != nullptr) ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title);
  // Each call encodes just the options that belong to its group. run_raw_job passes none, so both
  // add nothing there.
  cupsEncodeOptions2(request, num_options, options, IPP_TAG_OPERATION);
  cupsEncodeOptions2(request, num_options, options, IPP_TAG_JOB);
  const std::string resource = std::string("/printers/") + name;
  const IppMessage response(cupsDoRequest(http, request, resource.c_str()));
  // IPP job ids start at 1, so 0 can stand for "no job" and the caller tests for <= 0.
  if (!answered_with_success(response)) return 0;
  ipp_attribute_t* id = ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER);
  return id != nullptr ? ippGetInteger(id, 0) : 0;
}

void cancel_over_new_connection(const char* name, int job_id) {
  PrintServerBudget budget = PrintServerBudget::for_cancelling();
  // Nothing more can be done when this fails: the server is gone or the job is.
  if (HttpConnection http = connect_to_print_server(budget)) (void)cupsCancelJob2(http.get(), name, job_id, 0);
}

// Positional: the order must match the fields of RawJobCalls.
constexpr RawJobCalls kLibcups{
    &queue_exists_on,   &create_job_on,     &cupsStartDocument,
    &cupsWriteRequestData, &cupsFinishDocument, &cancel_over_new_connection,
};

std::unexpected<RawJobFailure> failed(RawJobStep step, const PrintServerBudget& budget, std::string what) {
  // Checked first, so that a spent budget is reported as a time-out whatever text libcups holds.
  if (budget.ran_out) return std::unexpected(RawJobFailure{step, what + ": the print server did not answer in time"});
  const char* reason = cupsLastErrorString();
  return std::unexpected(RawJobFailure{step, what + ": " + (reason ? reason : "unknown")});
}

}  // namespace

const RawJobCalls& libcups_raw_job_calls() { return kLibcups; }

std::expected<void, RawJobFailure> run_raw_job(http_t* http, PrintServerBudget& budget, const char* name,
                                               const char* job_name, std::string_view bytes,
                                               const RawJobCalls& calls) {
  if (!calls.queue_exists(http, name)) return failed(RawJobStep::Open, budget, "open");

  const int job_id = calls.create_job(http, name, job_name, 0, nullptr);
  // Nothing to cancel yet, as no job id is known; from here on each failing step cancels before it
  // returns.
  if (job_id <= 0) return failed(RawJobStep::CreateJob, budget, "create job");

  // The final 1 marks this as the job's last document. HTTP_STATUS_CONTINUE means the server is
  // ready for the data.
  if (calls.start_document(http, name, job_id, job_name, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
    calls.cancel_job(name, job_id);
    return failed(RawJobStep::StartDocument, budget, "start document");
  }
  // One write of the whole job: it is at most about 67 KB.
  if (calls.write_request_data(http, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
    // Finishing here would queue whatever part arrived as a complete job.
    calls.cancel_job(name, job_id);
    return failed(RawJobStep::Write, budget, "write");
  }
  if (static_cast<int>(calls.finish_document(http, name)) > kLastSuccessStatus) {
    calls.cancel_job(name, job_id);
    return failed(RawJobStep::Write, budget, "finish document");
  }
  // A request cut off at the deadline can look like a success to libcups.
  if (budget.ran_out) {
    calls.cancel_job(name, job_id);
    return failed(RawJobStep::Write, budget, "finish document");
  }
  return {};
}

}  // namespace korvane::platform::cups
