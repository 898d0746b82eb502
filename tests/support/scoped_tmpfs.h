#pragma once
// A small tmpfs of its own for tests that need a disk that fills up or turns
// read-only. Mounting needs root (or CAP_SYS_ADMIN); where it is refused the
// object says why, and the test skips.
#include <cstddef>
#include <filesystem>
#include <string>

#include "support/child_process.h"

namespace korvane::testing {

class ScopedTmpfs {
 public:
  // Mounts a tmpfs of `bytes` on a fresh folder.
  explicit ScopedTmpfs(std::size_t bytes);
  ScopedTmpfs(const ScopedTmpfs&) = delete;
  ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
  // Unmounts (lazily, so a file still open elsewhere cannot keep it) and
  // removes the folder.
  ~ScopedTmpfs();

  [[nodiscard]] bool mounted() const { return mounted_; }
  // Why the mount was refused.
  [[nodiscard]] const std::string& failure() const { return failure_; }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // Makes the whole file system read-only; false when the kernel refuses
  // (for instance while a file on it is open for writing).
  [[nodiscard]] bool make_read_only();

  // Writes a filler file until the file system has no block left. Answers
  // the bytes written.
  std::size_t fill();
  // Removes the filler again.
  void free_filler();

 private:
  TempFolder folder_;
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string failure_;
};

}  // namespace korvane::testing
