#pragma once
// An existing store is this workstation's only copy of its identity and of
// the changes it has not sent yet. A store file that is empty, unreadable or
// a symbolic link is never opened as a new store in its place, nor followed
// elsewhere: the start stops with a sentence that names the file and what to
// do, and leaves every file as it was.
#include <sqlite3.h>

#include <expected>
#include <filesystem>
#include <string>

namespace korvane::database {

enum class StorePresence {
  Absent,   // a first start, or a folder deliberately reset: the store is made afresh
  Present,  // opened, once its identity shows (read_existing_identity)
};

// Looks at the store's path and its side files ("-wal", "-shm", "-journal")
// without opening or changing anything. Refuses, with the sentence for the
// user, a symbolic link at any of them and a store file that is empty or not
// a plain file.
[[nodiscard]] std::expected<StorePresence, std::string> inspect_store_path(const std::filesystem::path& file);

enum class IdentityVerdict {
  Shown,    // the device table holds an identity: the file is a store of ours
  Missing,  // not a database, no schema, or a schema without its device row
  Unknown,  // the file could not be read just now (locked, no access, no room): no verdict
};

// Reads an existing store's identity on a fresh connection, before anything
// is written to it.
[[nodiscard]] IdentityVerdict read_existing_identity(sqlite3* connection);

// The refusal of an existing store file that is empty or unreadable.
[[nodiscard]] std::string damaged_store_message(const std::filesystem::path& file);

}  // namespace korvane::database
