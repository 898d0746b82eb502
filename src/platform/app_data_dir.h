#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvane::platform {

// The user's per-application data folder: $XDG_DATA_HOME, else
// $HOME/.local/share, joined with `identifier`. Fails with "unknown path"
// when neither variable gives an absolute folder.
[[nodiscard]] std::expected<std::filesystem::path, std::string> resolve_app_data_dir(
    std::string_view identifier);

}  // namespace korvane::platform
