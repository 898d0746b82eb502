#pragma once
// One copy of the app per data folder. Two copies on one folder would both
// serve the same signed-in workspace and both replay the same outbox, so
// every queued change would be sent twice.
//
//   auto lock = platform::lock_data_folder(folder);   // before the store opens
//   if (!lock) return std::unexpected(lock.error());  // the first copy runs
//   state.instance_lock = std::move(*lock);           // held until exit
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvane::platform {

// The file in the data folder whose lock marks the running copy.
inline constexpr std::string_view kInstanceLockFileName = "korvane-desktop.lock";

// Said when another copy holds the folder.
inline constexpr std::string_view kAlreadyRunningMessage =
    "Korvane ERP Desktop is already running on this workstation with the same data folder. "
    "Switch to its open window instead of starting a second copy.";

// An exclusive lock on the data folder's lock file, held while the object
// lives (and by nothing the process starts: the descriptor is closed on
// exec). The operating system drops it when the process ends in any way, so
// a crash never leaves the folder locked.
class InstanceLock {
 public:
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

 private:
  friend std::expected<InstanceLock, std::string> lock_data_folder(const std::filesystem::path& folder);
  explicit InstanceLock(int descriptor) : descriptor_(descriptor) {}
  int descriptor_ = -1;
};

// Takes the lock of `folder` (an existing folder) without waiting.
// kAlreadyRunningMessage when another process holds it; the system's message
// when the lock file cannot be opened or locked.
[[nodiscard]] std::expected<InstanceLock, std::string> lock_data_folder(const std::filesystem::path& folder);

}  // namespace korvane::platform
