#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace korvane::platform {

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::expected<InstanceLock, std::string> lock_data_folder(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / kInstanceLockFileName;
  // Close-on-exec: the web engine's helper processes must not keep the
  // lock alive after this process has gone.
  int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0 && errno == EROFS) {
    // A read-only folder: a lock file left there still serves, read-only.
    // Without one there is nothing to guard, since no copy can change the
    // store there; opening it reports that in its own words.
    descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0 && errno == ENOENT) return InstanceLock(-1);
  }
  if (descriptor < 0) return std::unexpected(std::error_code(errno, std::generic_category()).message());
  InstanceLock lock(descriptor);
  // flock belongs to the open file, not the process: a second open of the
  // same file, in this process or another, is refused while this one holds.
  while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return std::unexpected(std::string(kAlreadyRunningMessage));
    return std::unexpected(std::error_code(errno, std::generic_category()).message());
  }
  return lock;
}

}  // namespace korvane::platform
