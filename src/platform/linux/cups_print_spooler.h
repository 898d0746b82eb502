#pragma once
#include "platform/print_spooler.h"

namespace korvane::platform {

// The print spooler on CUPS: destinations from cupsGetDests2 (so LPDEST,
// PRINTER and lpoptions count as they do for lp), raw jobs through the
// IPP job calls. Each call opens its own connections, all within a budget
// of a few seconds, and keeps nothing.
class CupsPrintSpooler final : public PrintSpooler {
 public:
  std::expected<PrinterDestinations, SpoolerError> list_destinations() override;
  std::expected<void, RawJobFailure> submit_raw_job(std::string_view printer, std::string_view job_name,
                                                    std::string_view bytes) override;
};

// Whether CUPS can address a queue of this name: 1 to 127 bytes, not "." or
// "..", no space, control character, DEL, "/", "\", "?", "#", "'" or '"'.
// Other names would change the IPP resource the request goes to, so they are
// never sent.
[[nodiscard]] bool is_cups_queue_name(std::string_view name);

}  // namespace korvane::platform
