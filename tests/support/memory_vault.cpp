/*
 * Keeps secrets in a map and lets a test make each vault step fail on demand. An entry from
 * open_entry carries the target name that the read, write and delete calls use as the map key.
 */
#include "memory_vault.h"

#include "common/utf8.h"

namespace korvane::testing {

namespace {

std::unexpected<platform::VaultError> injected(std::string_view step) {
  return std::unexpected(platform::VaultError{"injected " + std::string(step) + " failure"});
}

// Key used by put_raw and peek: account "a" and service "b" give "a.b". It has to equal the
// target_name of an opened entry, or these two would look at a different secret than the other
// calls.
std::string target_of(std::string_view service, std::string_view account) {
  return std::string(account) + "." + std::string(service);
}

}  // namespace

std::expected<platform::VaultEntry, platform::VaultError> MemoryVault::open_entry(std::string_view service,
                                                                                  std::string_view account) {
  if (fail.open) return injected("open");
  return platform::open_vault_entry(service, account);
}

std::expected<std::optional<std::string>, platform::VaultError> MemoryVault::read_secret(
    const platform::VaultEntry& entry) {
  if (fail.read) return injected("read");
  const auto found = secrets_.find(entry.target_name);
  // A missing secret is a success holding an empty optional, distinct from the errors for an
  // injected failure or bytes that are not UTF-8.
  if (found == secrets_.end()) return std::optional<std::string>{};
  if (!common::is_valid_utf8(found->second)) {
    return std::unexpected(platform::VaultError{"secret is not UTF-8 text"});
  }
  return std::optional<std::string>(found->second);
}

std::expected<void, platform::VaultError> MemoryVault::write_secret(const platform::VaultEntry& entry,
                                                                    std::string_view secret) {
  if (fail.write) return injected("write");
  // Checked before storing, so a rejected secret leaves the old value and the write count as they
  // were.
  if (auto checked = platform::check_secret_text(secret); !checked) return checked;
  secrets_[entry.target_name] = std::string(secret);
  ++writes_;
  return {};
}

std::expected<bool, platform::VaultError> MemoryVault::delete_secret(const platform::VaultEntry& entry) {
  if (fail.remove) return injected("delete");
  // Deleting a secret that does not exist is no error; it answers false.
  return secrets_.erase(entry.target_name) > 0;
}

void MemoryVault::put_raw(std::string_view service, std::string_view account, std::string bytes) {
  secrets_[target_of(service, account)] = std::move(bytes);
}

std::optional<std::string> MemoryVault::peek(std::string_view service, std::string_view account) const {
  const auto found = secrets_.find(target_of(service, account));
  if (found == secrets_.end()) return std::nullopt;
  return found->second;
}

}  // namespace korvane::testing
