/*
 * Composes the data folder's path from environment variables, without creating or checking
 * anything on disk.
 */
#include "platform/app_data_dir.h"

#include <cstdlib>

namespace korvane::platform {

namespace {

std::filesystem::path absolute_from_env(const char* name) {
  const char* value = std::getenv(name);
  // Unset, empty and relative values all give an empty path, which the caller reads as "not
  // given".
  if (value == nullptr || *value == '\0') return {};
  std::filesystem::path path(value);
  // Relative values are invalid for XDG variables and must be ignored.
  return path.is_absolute() ? path : std::filesystem::path{};
}

}  // namespace

std::expected<std::filesystem::path, std::string> resolve_app_data_dir(std::string_view identifier) {
  // With XDG_DATA_HOME as "data" and HOME as "/home/u", the relative value is dropped and the base
  // is "/home/u/.local/share".
  std::filesystem::path base = absolute_from_env("XDG_DATA_HOME");
  if (base.empty()) {
    const std::filesystem::path home = absolute_from_env("HOME");
    if (home.empty()) return std::unexpected(std::string("unknown path"));
    base = home / ".local" / "share";
  }
  return base / std::filesystem::path(std::string(identifier));
}

}  // namespace korvane::platform
