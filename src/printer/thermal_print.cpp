#include "printer/thermal_print.h"

#include "common/text_trim.h"
#include "common/utf8.h"
#include "printer/code_points.h"
#include "printer/printer_list.h"
#include "printer/receipt_job.h"

namespace korvane::printer {

namespace {

// Fixed texts, handed over as pointers: GCC 12 at -O2 misreads the move of a
// freshly built std::string into std::unexpected as an out-of-bounds copy.
const char* job_failure_message(platform::RawJobStep step) {
  switch (step) {
    case platform::RawJobStep::Open:
      return "The print service could not open the selected receipt printer.";
    case platform::RawJobStep::CreateJob:
      return "The print service could not start the receipt print job.";
    case platform::RawJobStep::StartDocument:
      return "The print service could not start the receipt page.";
    case platform::RawJobStep::Write:
      break;
  }
  return "The print service did not send the complete receipt to the printer.";
}

}  // namespace

std::expected<void, std::string> print_thermal_receipt(platform::PrintSpooler& spooler,
                                                      const ThermalPrintInput& input) {
  std::string chosen;
  if (input.printer_name && !common::trim_white_space(*input.printer_name).empty()) {
    chosen = *input.printer_name;
  } else {
    // A spooler that could not be asked is not one without a default: the
    // clerk is told the print service failed, not to set a default printer.
    auto destinations = spooler.list_destinations();
    if (!destinations) return std::unexpected(kListFailedMessage);
    if (!destinations->default_name) return std::unexpected("No default printer is configured.");
    chosen = common::with_replacement_characters(*destinations->default_name);
  }
  // Counted before trimming: surrounding spaces count toward the limit.
  if (decode_code_points(chosen).size() > PRINTER_NAME_MAX_CHARS) {
    return std::unexpected("The selected printer name is invalid.");
  }
  if (auto checked = check_receipt_lines(input.lines); !checked) return std::unexpected(std::move(checked.error()));

  const std::string job = build_receipt_job(input.lines);
  auto sent = spooler.submit_raw_job(common::trim_white_space(chosen), kReceiptJobName, job);
  if (!sent) return std::unexpected(job_failure_message(sent.error().step));
  return {};
}

}  // namespace korvane::printer
