#include "platform/linux/cups_print_spooler.h"

#include <string>

#include "platform/linux/cups_connection.h"
#include "platform/linux/cups_raw_job.h"

namespace korvane::platform {

namespace {

constexpr std::size_t kLongestQueueName = 127;

std::string last_error_text() {
  const char* reason = cupsLastErrorString();
  return reason ? reason : "unknown";
}

struct DestinationArray {
  int count = 0;
  cups_dest_t* dests = nullptr;
  DestinationArray() = default;
  DestinationArray(const DestinationArray&) = delete;
  DestinationArray& operator=(const DestinationArray&) = delete;
  ~DestinationArray() { cupsFreeDests(count, dests); }
};

// The user's default when cupsGetDests2 marks none: with saved instances in
// lpoptions and no "Default" line it leaves even the server's default
// unmarked. cupsGetDefault2 walks LPDEST, PRINTER and the server default
// (lpoptions' own "Default" line is always marked). cupsGetNamedDest would
// do as well but leaks inside libcups on this path, and opens connections of
// its own.
std::optional<std::string> looked_up_default(http_t* http) {
  const char* name = cupsGetDefault2(http);
  if (name == nullptr || *name == '\0') return std::nullopt;
  std::string queue(name);
  // "queue/instance" names the queue.
  if (const auto slash = queue.find('/'); slash != std::string::npos) queue.resize(slash);
  if (queue.empty()) return std::nullopt;
  return queue;
}

}  // namespace

bool is_cups_queue_name(std::string_view name) {
  if (name.empty() || name.size() > kLongestQueueName) return false;
  // "." and ".." would be resolved away from the printers' resource.
  if (name == "." || name == "..") return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
    if (c == '/' || c == '\\' || c == '?' || c == '#' || c == '\'' || c == '"') return false;
  }
  return true;
}

std::expected<PrinterDestinations, SpoolerError> CupsPrintSpooler::list_destinations() {
  cups::PrintServerBudget budget = cups::PrintServerBudget::for_one_call();
  cups::HttpConnection http = cups::connect_to_print_server(budget);
  if (!http) return std::unexpected(SpoolerError{"cannot reach the print server"});

  DestinationArray all;
  all.count = cupsGetDests2(http.get(), &all.dests);
  // A request cut off at the deadline leaves no error status: without this
  // a hung server would read as one with no queues and no default.
  if (budget.ran_out) return std::unexpected(SpoolerError{"the print server did not answer in time"});
  if (all.count <= 0) {
    // No queues at all answers "not found"; that is an empty list.
    const ipp_status_t status = cupsLastError();
    if (status != IPP_STATUS_OK && status != IPP_STATUS_ERROR_NOT_FOUND) {
      return std::unexpected(SpoolerError{last_error_text()});
    }
    return PrinterDestinations{};
  }

  PrinterDestinations found;
  for (int i = 0; i < all.count; ++i) {
    const cups_dest_t& dest = all.dests[i];
    if (dest.name == nullptr) continue;
    // A default instance still names its queue as the default.
    if (dest.is_default && !found.default_name) found.default_name = dest.name;
    // Saved instances (lpoptions "Dest queue/instance") are the same queue again.
    if (dest.instance == nullptr) found.names.emplace_back(dest.name);
  }
  if (!found.default_name) found.default_name = looked_up_default(http.get());
  if (budget.ran_out) return std::unexpected(SpoolerError{"the print server did not answer in time"});
  return found;
}

std::expected<void, RawJobFailure> CupsPrintSpooler::submit_raw_job(std::string_view printer,
                                                                     std::string_view job_name,
                                                                     std::string_view bytes) {
  if (!is_cups_queue_name(printer)) return std::unexpected(RawJobFailure{RawJobStep::Open, "not a queue name"});
  const std::string name(printer);
  const std::string title(job_name);

  cups::PrintServerBudget budget = cups::PrintServerBudget::for_one_call();
  cups::HttpConnection http = cups::connect_to_print_server(budget);
  if (!http) return std::unexpected(RawJobFailure{RawJobStep::Open, "cannot reach the print server"});
  return cups::run_raw_job(http.get(), budget, name.c_str(), title.c_str(), bytes, cups::libcups_raw_job_calls());
}

}  // namespace korvane::platform
