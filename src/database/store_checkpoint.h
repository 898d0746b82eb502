#pragma once
// Moving what the write-ahead log holds into the store file itself. In WAL
// mode every commit lands in the "-wal" side file first; until a checkpoint
// copies it over, a backup of the store file alone, or a lost "-wal", loses
// it without a word.
#include <chrono>
#include <expected>
#include <string>

#include "database/database.h"

namespace korvane::database {

// Copies every committed change the log holds into the store file, without
// waiting for anyone (another process's reader keeps what it still needs in
// the log). Runs under the store lock like any store operation.
[[nodiscard]] std::expected<void, std::string> checkpoint_store(Database& db);

// Closes the store for good at the end of the process: the log is copied
// into the store file and the connection closed, which removes the side
// files, so the store file alone holds everything. Every later store
// operation fails with the unavailable sentence and touches nothing. Waits
// for an operation in progress until `deadline` at most; false when it
// could not take the store in time (the log then stays, complete, beside the
// store).
bool close_store(Database& db, std::chrono::steady_clock::time_point deadline);

}  // namespace korvane::database
