#pragma once
#include <memory>
#include <optional>

#include "database/database.h"
#include "platform/credential_vault.h"
#include "platform/instance_lock.h"
#include "platform/print_spooler.h"

namespace korvane::commands {

// The program's managed state: set up once by the setup hook, then shared by
// every command for the rest of the process.
struct AppState {
  std::unique_ptr<platform::CredentialVault> vault;
  // The receipt printers' spooler; without one nothing can be listed or printed.
  std::unique_ptr<platform::PrintSpooler> spooler;
  // Registered by the setup hook; commands are only served after that.
  std::unique_ptr<database::Database> database;
  // This copy's hold on the data folder, taken by the setup hook before the
  // store opens and kept until the process ends.
  std::optional<platform::InstanceLock> instance_lock;
};

}  // namespace korvane::commands
