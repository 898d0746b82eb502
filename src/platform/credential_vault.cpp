/*
 * Checks names and secrets against the vault's limits before a backend uses them, and joins
 * account and service into the target name.
 */
#include "platform/credential_vault.h"

#include "common/utf8.h"

namespace korvane::platform {

namespace {

std::unexpected<VaultError> fail(std::string detail) {
  return std::unexpected(VaultError{std::move(detail)});
}

bool is_clean_text(std::string_view text) {
  return text.find('\0') == std::string_view::npos && common::is_valid_utf8(text);
}

}  // namespace

std::expected<VaultEntry, VaultError> open_vault_entry(std::string_view service,
                                                       std::string_view account) {
  if (!is_clean_text(service) || !is_clean_text(account)) {
    return fail("service and account must be UTF-8 text without NUL");
  }
  if (common::utf16_length(account) > kVaultMaxAccountLength) return fail("account name too long");
  VaultEntry entry{std::string(service), std::string(account), {}};
  entry.target_name.reserve(account.size() + 1 + service.size());
  entry.target_name.append(account).append(".").append(service);
  // The joined name is measured as well because the service has no limit of its own: "ab" and "cd"
  // give "ab.cd", length 5.
  const std::size_t target_length = common::utf16_length(entry.target_name);
  if (target_length == 0 || target_length > kVaultMaxTargetNameLength) {
    return fail("target name length out of range");
  }
  return entry;
}

std::expected<void, VaultError> check_secret_text(std::string_view secret) {
  if (!common::is_valid_utf8(secret)) return fail("secret is not UTF-8 text");
  // Each UTF-16 code unit takes two bytes, so 1280 units just fit and 1281 are refused. A
  // character outside the basic plane counts as two units.
  if (common::utf16_length(secret) * 2 > kVaultMaxSecretBytes) return fail("secret too long");
  return {};
}

}  // namespace korvane::platform
