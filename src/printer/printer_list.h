#pragma once
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/print_spooler.h"

namespace korvane::printer {

// The reply of list_thermal_printers.
struct PrinterList {
  bool supported = true;  // raw printing is always available here
  std::optional<std::string> default_printer;
  std::vector<std::string> printers;
};

// The names to offer: blank ones (only white space) dropped, sorted stably by
// their Unicode lower-case form, and each name that equals the one kept just
// before it ignoring ASCII case dropped. Names are otherwise kept as given.
[[nodiscard]] std::vector<std::string> tidy_printer_names(std::vector<std::string> names);

// Lists the spooler's queues and its default. The error is the page's sentence.
[[nodiscard]] std::expected<PrinterList, std::string> list_thermal_printers(platform::PrintSpooler& spooler);

// The default queue; every problem gives no name.
[[nodiscard]] std::optional<std::string> default_printer_name(platform::PrintSpooler& spooler);

// {"supported", "defaultPrinter", "printers"} in that order.
[[nodiscard]] nlohmann::ordered_json printer_list_json(const PrinterList& list);

inline constexpr const char* kListFailedMessage = "The print service could not list the installed printers.";

}  // namespace korvane::printer
