#include "database/database.h"

namespace korvane::database {

ImmediateTransaction::ImmediateTransaction(sqlite3* db) : db_(db) {
  begun_ = run_statement(db_, "BEGIN IMMEDIATE");
  if (!begun_) ensure_autocommit(db_);
}

ImmediateTransaction::~ImmediateTransaction() {
  if (begun_ && !finished_) {
    // A failed ROLLBACK is ignored, but the connection must not stay inside
    // the transaction.
    (void)run_statement(db_, "ROLLBACK");
    ensure_autocommit(db_);
  }
}

bool ImmediateTransaction::commit() {
  if (!begun_ || finished_) return false;
  finished_ = true;
  if (run_statement(db_, "COMMIT")) return true;
  ensure_autocommit(db_);
  return false;
}

}  // namespace korvane::database
