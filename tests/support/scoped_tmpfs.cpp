/*
 * Mounts a size-limited tmpfs in a temporary folder, so tests can exhaust it or make it read-only
 * without touching the real disk. A refused mount is recorded, not thrown.
 */
#include "support/scoped_tmpfs.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace korvane::testing {

namespace {

constexpr const char* kFillerName = "filler";

}  // namespace

ScopedTmpfs::ScopedTmpfs(std::size_t bytes) : path_(folder_.path() / "mnt") {
  std::filesystem::create_directory(path_);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    failure_ = std::string("mounting a tmpfs was refused: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

ScopedTmpfs::~ScopedTmpfs() {
  // Runs before the members are destroyed, so the mount is detached by the time folder_ goes away.
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
}

bool ScopedTmpfs::make_read_only() {
  // A remount replaces the old flags, so nosuid and nodev are repeated to keep them.
  return mounted_ && ::mount("tmpfs", path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                             nullptr) == 0;
}

std::size_t ScopedTmpfs::fill() {
  // Appending lets a second call continue the existing filler.
  const int fd = ::open((path_ / kFillerName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  const std::vector<char> block(4096, '\0');
  std::size_t written = 0;
  // Whole blocks first, then whatever single bytes still fit.
  for (std::size_t size : {block.size(), std::size_t{1}}) {
    while (true) {
      const ssize_t n = ::write(fd, block.data(), size);
      // Any failed write ends the pass, not only a full disk.
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  return written;
}

void ScopedTmpfs::free_filler() {
  std::error_code ignored;
  std::filesystem::remove(path_ / kFillerName, ignored);
}

}  // namespace korvane::testing
