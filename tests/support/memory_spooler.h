#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/print_spooler.h"

namespace korvane::testing {

// The print spooler in memory: a scripted list of queues and default, and a
// record of every job handed to it. `fail_listing` and `fail_job_at` make it
// fail the way a real spooler can.
class MemorySpooler final : public platform::PrintSpooler {
 public:
  struct Job {
    std::string printer;
    std::string name;
    std::string bytes;
  };

  std::vector<std::string> queues;
  std::optional<std::string> default_queue;
  bool fail_listing = false;
  std::optional<platform::RawJobStep> fail_job_at;

  std::expected<platform::PrinterDestinations, platform::SpoolerError> list_destinations() override;
  std::expected<void, platform::RawJobFailure> submit_raw_job(std::string_view printer, std::string_view job_name,
                                                             std::string_view bytes) override;

  // Jobs the spooler holds: only those that got through every step.
  [[nodiscard]] const std::vector<Job>& jobs() const { return jobs_; }
  // Every queue name a job was attempted on, failed ones included.
  [[nodiscard]] const std::vector<std::string>& attempts() const { return attempts_; }

 private:
  std::vector<Job> jobs_;
  std::vector<std::string> attempts_;
};

}  // namespace korvane::testing
