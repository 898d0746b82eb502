/*
 * Starts the program with the Linux choices filled in: the GTK shell builder, and factories that
 * create the vault and print spooler when called.
 */
#include <memory>

#include "app/startup.h"
#include "platform/linux/cups_print_spooler.h"
#include "platform/linux/secret_service_vault.h"
#include "shell/linux/gtk_shell.h"

int main() {
  korvane::app::PlatformServices platform;
  platform.build_shell = &korvane::shell::linux_gtk::build_gtk_shell;
  platform.make_vault = [] { return std::make_unique<korvane::platform::SecretServiceVault>(); };
  platform.make_spooler = [] { return std::make_unique<korvane::platform::CupsPrintSpooler>(); };
  korvane::app::run(platform);
}
