#pragma once
// Folders and files only this user may open: the app-data folder holds the
// device and hotel ids and the outbox, which other local users must not read.
#include <expected>
#include <filesystem>
#include <string>

namespace korvane::platform {

// Creates `folder` (and any missing parent, as the XDG rules ask) owner-only
// (0700) whatever the umask, and makes an existing `folder` owner-only where
// the file system lets it. Fails with the system's message when a folder
// cannot be created, or when something other than a folder stands there.
[[nodiscard]] std::expected<void, std::string> ensure_private_folder(const std::filesystem::path& folder);

// Creates `file` empty and owner-read/write (0600) when missing (failing
// with the system's message when it cannot), and makes an existing one, with
// its side files ("-wal", "-shm", "-journal") when present, 0600 where the
// file system lets it.
[[nodiscard]] std::expected<void, std::string> ensure_private_file(const std::filesystem::path& file);

}  // namespace korvane::platform
