#include "database/store_file_check.h"

#include <sys/stat.h>

#include <cerrno>

#include "database/sqlite_handle.h"

namespace korvane::database {

namespace {

constexpr const char* kSideFileSuffixes[] = {"-wal", "-shm", "-journal"};

std::string linked_store_message(const std::filesystem::path& link, const std::filesystem::path& store) {
  return "A file of this workstation's local data is a symbolic link, which is not followed, and was left as it "
         "is: " +
         link.string() + ". Put the data file itself in " + store.parent_path().string() +
         ", or move the link out of that folder to start this workstation afresh.";
}

bool is_symbolic_link(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The codes that say the file's content is not a store of ours, as opposed
// to a file that could not be read at this moment.
bool says_not_a_store(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
}

}  // namespace

std::string damaged_store_message(const std::filesystem::path& file) {
  return "This workstation's local data file is empty or damaged and was left as it is: " + file.string() +
         ". Restore it from a backup, or move it out of " + file.parent_path().string() +
         " (with the files beside it whose names begin with " + file.filename().string() +
         ") to start this workstation afresh; anything it held that was not yet sent is then lost.";
}

std::expected<StorePresence, std::string> inspect_store_path(const std::filesystem::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) {
    const bool absent = errno == ENOENT;
    // A link at a side file would redirect the first writes of a new store too.
    for (const char* suffix : kSideFileSuffixes) {
      auto side = file;
      side += suffix;
      if (is_symbolic_link(side)) return std::unexpected(linked_store_message(side, file));
    }
    // Anything but "not there" leaves the verdict to the open, which fails
    // with its own sentence when the file cannot be reached.
    return absent ? StorePresence::Absent : StorePresence::Present;
  }
  if (S_ISLNK(info.st_mode)) return std::unexpected(linked_store_message(file, file));
  for (const char* suffix : kSideFileSuffixes) {
    auto side = file;
    side += suffix;
    if (is_symbolic_link(side)) return std::unexpected(linked_store_message(side, file));
  }
  if (!S_ISREG(info.st_mode) || info.st_size == 0) return std::unexpected(damaged_store_message(file));
  return StorePresence::Present;
}

IdentityVerdict read_existing_identity(sqlite3* connection) {
  Statement stmt(connection, "SELECT id FROM desktop_device LIMIT 1");
  if (!stmt.ok()) {
    return says_not_a_store(sqlite3_extended_errcode(connection)) ? IdentityVerdict::Missing
                                                                  : IdentityVerdict::Unknown;
  }
  const int rc = stmt.step();
  if (rc == SQLITE_DONE) return IdentityVerdict::Missing;
  if (rc == SQLITE_ROW) return IdentityVerdict::Shown;
  const int primary = sqlite3_extended_errcode(connection) & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? IdentityVerdict::Missing : IdentityVerdict::Unknown;
}

}  // namespace korvane::database
