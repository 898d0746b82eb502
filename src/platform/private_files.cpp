#include "platform/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace korvane::platform {

namespace {

constexpr mode_t kOwnerFolder = 0700;
constexpr mode_t kOwnerFile = 0600;

std::unexpected<std::string> system_failure(int error) {
  return std::unexpected(std::error_code(error, std::generic_category()).message());
}

// mkdir with the mode asked for: mkdir itself takes the umask off it.
std::expected<void, std::string> make_folder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), kOwnerFolder) != 0 && errno != EEXIST) return system_failure(errno);
  return {};
}

// Takes group and other rights off something that already exists. Best
// effort: a read-only file system or one without modes (a FAT stick) leaves
// it as it is, and whatever opens it next reports its own failure.
void make_owner_only(const std::filesystem::path& path, mode_t mode, bool folder) {
  const int fd = ::open(path.c_str(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && (info.st_mode & 07777) != mode) (void)::fchmod(fd, mode);
  ::close(fd);
}

}  // namespace

std::expected<void, std::string> ensure_private_folder(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (partial == partial.root_path()) continue;
    if (auto made = make_folder(partial); !made) return made;
  }
  std::error_code error;
  // A file already standing there counts as a failure, not as the folder.
  if (!std::filesystem::is_directory(folder, error)) {
    return std::unexpected(std::make_error_code(std::errc::not_a_directory).message());
  }
  make_owner_only(folder, kOwnerFolder, true);
  return {};
}

std::expected<void, std::string> ensure_private_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerFile);
  if (fd >= 0) {
    // The umask may have taken more than group and other rights off.
    const int result = ::fchmod(fd, kOwnerFile);
    const int saved = errno;
    ::close(fd);
    if (result != 0) return system_failure(saved);
  } else if (errno == EEXIST) {
    make_owner_only(file, kOwnerFile, false);
  } else {
    return system_failure(errno);
  }
  // The engine gives its side files the mode of the store, but files left
  // by an earlier version keep theirs until made private here.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::filesystem::path side = file;
    side += suffix;
    if (::access(side.c_str(), F_OK) == 0) make_owner_only(side, kOwnerFile, false);
  }
  return {};
}

}  // namespace korvane::platform
