#pragma once
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "platform/print_spooler.h"

namespace korvane::printer {

// The argument of print_thermal_receipt.
struct ThermalPrintInput {
  std::optional<std::string> printer_name;  // absent, empty or blank: the default queue
  std::vector<std::string> lines;
};

inline constexpr const char* kReceiptJobName = "Korvane Hotel ERP receipt";

// Chooses the queue, checks the name and the receipt's limits, and only then
// hands the whole ESC/POS job to the spooler. The error is the page's sentence.
[[nodiscard]] std::expected<void, std::string> print_thermal_receipt(platform::PrintSpooler& spooler,
                                                                    const ThermalPrintInput& input);

}  // namespace korvane::printer
