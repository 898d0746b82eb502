#include "printer/printer_commands.h"

#include "commands/app_state.h"
#include "printer/printer_list.h"
#include "printer/thermal_print.h"

namespace korvane::printer {

namespace {

// Stands in when the executable was started without a spooler backend: there
// is nothing to list and no queue to open.
class NoSpooler final : public platform::PrintSpooler {
 public:
  std::expected<platform::PrinterDestinations, platform::SpoolerError> list_destinations() override {
    return std::unexpected(platform::SpoolerError{"no print spooler"});
  }
  std::expected<void, platform::RawJobFailure> submit_raw_job(std::string_view, std::string_view,
                                                             std::string_view) override {
    return std::unexpected(platform::RawJobFailure{platform::RawJobStep::Open, "no print spooler"});
  }
};

// The dispatcher has already checked the record's shape: lines is a list of
// texts and printerName a text or null.
ThermalPrintInput read_print_input(const nlohmann::json& record) {
  ThermalPrintInput input;
  if (const auto& name = record.at("printerName"); name.is_string()) input.printer_name = name.get<std::string>();
  input.lines = record.at("lines").get<std::vector<std::string>>();
  return input;
}

commands::CommandResult list_thermal_printers_command(const commands::CommandInput& input) {
  NoSpooler none;
  auto list = list_thermal_printers(input.state.spooler ? *input.state.spooler : none);
  if (!list) return std::unexpected(commands::CommandError(std::move(list.error())));
  return printer_list_json(*list);
}

commands::CommandResult print_thermal_receipt_command(const commands::CommandInput& input) {
  NoSpooler none;
  auto printed = print_thermal_receipt(input.state.spooler ? *input.state.spooler : none,
                                       read_print_input(input.arguments.value("input")));
  if (!printed) return std::unexpected(commands::CommandError(std::move(printed.error())));
  return nlohmann::ordered_json(nullptr);
}

}  // namespace

void register_printer_commands(commands::CommandTable& table) {
  commands::add_command(table, "list_thermal_printers", &list_thermal_printers_command);
  commands::add_command(table, "print_thermal_receipt", &print_thermal_receipt_command);
}

}  // namespace korvane::printer
