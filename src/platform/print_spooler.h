#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::platform {

// The queues the spooler offers, as it names them, in its own order.
struct PrinterDestinations {
  std::vector<std::string> names;       // installed and connected queues; saved instances left out
  std::optional<std::string> default_name;  // the user's default queue, when one is set
};

// Why listing failed; for tests and diagnostics only.
struct SpoolerError {
  std::string detail;
};

// The step of a raw job that failed. Callers map each to their own sentence.
enum class RawJobStep {
  Open,           // no such queue, a name the spooler cannot address, or no spooler reachable
  CreateJob,      // the queue refused a new job (rejecting, disabled for jobs, gone)
  StartDocument,  // the job exists but its document could not be started
  Write,          // the bytes were not all taken, or the document was not accepted at its end
};

struct RawJobFailure {
  RawJobStep step;
  std::string detail;  // diagnostics only
};

// The operating system's print spooler, reduced to what receipts need.
class PrintSpooler {
 public:
  virtual ~PrintSpooler() = default;

  // Every queue and the default one. No queues at all is an empty list, not
  // an error; an error means the spooler could not be asked.
  [[nodiscard]] virtual std::expected<PrinterDestinations, SpoolerError> list_destinations() = 0;

  // Hands `bytes` to the queue `printer` as one raw document of one job
  // called `job_name`, sent to the device unchanged. Success means the
  // spooler holds the whole job; a job that fails after it was created is
  // cancelled so that nothing partial prints.
  [[nodiscard]] virtual std::expected<void, RawJobFailure> submit_raw_job(std::string_view printer,
                                                                         std::string_view job_name,
                                                                         std::string_view bytes) = 0;
};

}  // namespace korvane::platform
