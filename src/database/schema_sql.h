/*
 * SQL scripts that build the local SQLite store one step at a time. The connection settings come
 * first: they create local_schema_migrations, into which both versioned scripts insert. Those two
 * run in order, each inside its own transaction that also records its version number, so tables
 * and version row commit together. The unconfirmed-runs table refers to sync_outbox and relies on
 * foreign_keys being ON for its cascade.
 */
#pragma once
#include <string_view>

namespace korvane::database {

// Connection settings, applied on every open.
inline constexpr std::string_view CONNECTION_SETTINGS_SQL = R"sql(
PRAGMA foreign_keys = ON;
PRAGMA journal_mode = WAL;
PRAGMA synchronous = FULL;
PRAGMA busy_timeout = 5000;
CREATE TABLE IF NOT EXISTS local_schema_migrations (
  version INTEGER PRIMARY KEY,
  applied_at TEXT NOT NULL
);
)sql";

// Runs once per store and outside any open transaction: the plain CREATE TABLE statements fail if
// the tables exist, and BEGIN cannot nest. The seeded sync_state row is the only one its CHECK
// permits, so later writes can update id 1 without inserting it. ON DELETE RESTRICT keeps an
// outbox row in place while a conflict points at it, so the conflict has to go first. Text written
// to a payload_json column must be valid JSON or the write is refused.
inline constexpr std::string_view MIGRATION_V1_SQL = R"sql(
BEGIN IMMEDIATE;
CREATE TABLE desktop_device (
  id TEXT PRIMARY KEY,
  property_id TEXT,
  created_at TEXT NOT NULL,
  last_opened_at TEXT NOT NULL
);
CREATE TABLE sync_state (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  pull_cursor TEXT,
  last_successful_sync_at TEXT,
  last_attempt_at TEXT,
  last_error_code TEXT
);
INSERT INTO sync_state (id) VALUES (1);
CREATE TABLE sync_outbox (
  operation_id TEXT PRIMARY KEY,
  property_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  aggregate_type TEXT NOT NULL,
  aggregate_id TEXT NOT NULL,
  operation_type TEXT NOT NULL,
  base_version INTEGER,
  payload_json TEXT NOT NULL CHECK (json_valid(payload_json)),
  status TEXT NOT NULL DEFAULT 'PENDING' CHECK (status IN ('PENDING', 'SYNCING', 'CONFLICT')),
  attempts INTEGER NOT NULL DEFAULT 0 CHECK (attempts >= 0),
  created_at TEXT NOT NULL,
  last_attempt_at TEXT,
  last_error_code TEXT
);
CREATE INDEX sync_outbox_pending_idx ON sync_outbox (status, created_at);
CREATE TABLE sync_conflicts (
  id TEXT PRIMARY KEY,
  operation_id TEXT NOT NULL UNIQUE,
  property_id TEXT NOT NULL,
  conflict_code TEXT NOT NULL,
  local_payload_json TEXT NOT NULL CHECK (json_valid(local_payload_json)),
  server_payload_json TEXT CHECK (server_payload_json IS NULL OR json_valid(server_payload_json)),
  created_at TEXT NOT NULL,
  resolved_at TEXT,
  resolution TEXT,
  FOREIGN KEY (operation_id) REFERENCES sync_outbox(operation_id) ON DELETE RESTRICT
);
CREATE INDEX sync_conflicts_open_idx ON sync_conflicts (property_id, resolved_at, created_at);
CREATE TABLE local_snapshots (
  property_id TEXT NOT NULL,
  resource_type TEXT NOT NULL,
  resource_id TEXT NOT NULL,
  version INTEGER NOT NULL CHECK (version >= 0),
  payload_json TEXT NOT NULL CHECK (json_valid(payload_json)),
  server_updated_at TEXT NOT NULL,
  cached_at TEXT NOT NULL,
  PRIMARY KEY (property_id, resource_type, resource_id)
);
INSERT INTO local_schema_migrations (version, applied_at)
VALUES (1, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'));
COMMIT;
)sql";

// CHECK (id = 1) limits the table to a single profile, so saving a second one has to replace the
// first. A writer must fill every NOT NULL column, and the two JSON columns accept only valid
// JSON, for which an empty array is enough.
inline constexpr std::string_view MIGRATION_V2_SQL = R"sql(
BEGIN IMMEDIATE;
CREATE TABLE desktop_session_profile (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  user_id TEXT NOT NULL,
  email TEXT NOT NULL,
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  property_id TEXT NOT NULL,
  property_name TEXT NOT NULL,
  currency TEXT NOT NULL,
  timezone TEXT NOT NULL,
  roles_json TEXT NOT NULL CHECK (json_valid(roles_json)),
  permissions_json TEXT NOT NULL CHECK (json_valid(permissions_json)),
  last_validated_at TEXT NOT NULL
);
INSERT INTO local_schema_migrations (version, applied_at)
VALUES (2, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'));
COMMIT;
)sql";

// Added beside schema version 3 without a version of its own: older
// releases neither read nor need it, and its rows go with their outbox row.
// Per queued change, the sync runs in a row whose send got no readable
// answer (a 5xx, an unreadable 2xx) since the change was queued or retried.
inline constexpr std::string_view UNCONFIRMED_RUNS_SQL = R"sql(
CREATE TABLE IF NOT EXISTS sync_unconfirmed_runs (
  operation_id TEXT PRIMARY KEY REFERENCES sync_outbox(operation_id) ON DELETE CASCADE,
  runs INTEGER NOT NULL CHECK (runs > 0)
);
)sql";

}  // namespace korvane::database
