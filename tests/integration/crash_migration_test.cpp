// kill -9 while a large version-2 store is being sealed: the migration runs
// in one transaction, so whatever moment the process dies at, the next open
// finds version 2 exactly as it was or version 3 complete; never a store with
// some payloads sealed and others plain. The store is opened and killed in a
// process of its own (the sync driver's "open" mode), with the key in the
// real Secret Service.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "database/local_session_profile.h"
#include "common/uuid.h"
#include "crash_driver.h"
#include "crypto/data_key_vault.h"
#include "crypto/payload_context.h"
#include "database/local_session_profile.h"
#include "crypto/protected_value.h"
#include "platform/linux/secret_service_vault.h"
#include "support/child_process.h"
#include "support/legacy_store_fixture.h"
#include "support/test_session.h"

namespace korvane::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Enough rows that sealing them takes a good part of a second even in an
// optimised build, so most kill points land inside the transaction.
constexpr int kOutboxRows = 8000;
constexpr int kSnapshotRows = 2000;
constexpr int kConflictEvery = 10;  // every tenth queued change has a conflict
constexpr int kKills = 8;
constexpr std::string_view kProperty = "prop-1";
constexpr std::string_view kSnapshotType = "OPERATIONAL_AREA";

// The plain rows written into the version-2 store, as text, by key.
struct LegacyRows {
  std::map<std::string, std::string> outbox;                                                   // operation id
  std::map<std::string, std::string> snapshots;                                                // resource id
  std::map<std::string, std::pair<std::string, std::optional<std::string>>> conflicts;         // operation id
};

// The legacy profile row: the plain columns an older build kept.
constexpr std::string_view kProfileRow = R"sql(
INSERT INTO desktop_session_profile (id, user_id, email, first_name, last_name, property_id, property_name,
  currency, timezone, roles_json, permissions_json, last_validated_at)
VALUES (1, 'user-1', 'ana@hotel.test', 'Ana', 'Silva', 'prop-1', 'Hotel Aurora', 'EUR', 'Europe/Lisbon',
  '["CASHIER","BARTENDER"]', '["pos.create_order","stays.check_in"]', '1700000000'))sql";
constexpr std::string_view kProfileColumns =
    "SELECT email || '|' || first_name || '|' || last_name || '|' || property_name || '|' || currency || '|' || "
    "timezone || '|' || roles_json || '|' || permissions_json || '|' || last_validated_at "
    "FROM desktop_session_profile WHERE id = 1";
constexpr std::string_view kPlainProfile =
    "ana@hotel.test|Ana|Silva|Hotel Aurora|EUR|Europe/Lisbon|[\"CASHIER\",\"BARTENDER\"]|"
    "[\"pos.create_order\",\"stays.check_in\"]|1700000000";
constexpr std::string_view kBlankedProfile = "||||||[]|[]|0";

// Legacy payloads as an older build wrote them: spaced JSON, varied shapes.
std::string outbox_payload(int i) {
  return R"({ "outlet": ")" + std::string(i % 2 == 0 ? "BAR" : "RESTAURANT") + R"(", "order": { "clientReference": "DESKTOP-)" +
         std::to_string(i) + R"(", "covers": )" + std::to_string(i % 7) +
         R"(, "items": [ { "menuItemId": "item-)" + std::to_string(i % 31) +
         R"(", "quantity": 2, "notes": "no ice, extra lemon, table by the window" } ], "total": )" +
         std::to_string(i) + R"(.5 } })";
}

std::string snapshot_payload(int i) {
  std::string rooms;
  for (int r = 0; r < 12; ++r) {
    if (r > 0) rooms += ", ";
    rooms += R"({ "number": ")" + std::to_string(100 + r) + R"(", "status": "VACANT_CLEAN", "guest": "Guest )" +
             std::to_string(i * 12 + r) + R"(" })";
  }
  return R"({ "area": )" + std::to_string(i) + R"(, "rooms": [ )" + rooms + " ] }";
}

void insert_all(sqlite3* db, std::string_view sql, int count,
                const std::function<void(sqlite3_stmt*, int)>& bind) {
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  for (int i = 0; i < count; ++i) {
    bind(stmt, i);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
  sqlite3_finalize(stmt);
}

void bind_text(sqlite3_stmt* stmt, int index, const std::string& text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

LegacyRows fill_legacy_store(const std::filesystem::path& file) {
  LegacyRows rows;
  for (int i = 0; i < kOutboxRows; ++i) rows.outbox["op-" + std::to_string(i)] = outbox_payload(i);
  for (int i = 0; i < kSnapshotRows; ++i) rows.snapshots["area-" + std::to_string(i)] = snapshot_payload(i);
  for (int i = 0; i < kOutboxRows; i += kConflictEvery) {
    std::optional<std::string> server;
    if (i % (2 * kConflictEvery) == 0) server = R"({ "code": "POS_CLOSED", "message": "Outlet closed at )" + std::to_string(i) + R"(." })";
    rows.conflicts["op-" + std::to_string(i)] = {outbox_payload(i), server};
  }

  TestConnection db = connect(file);
  exec(db.get(), "PRAGMA foreign_keys = ON");
  exec(db.get(), "BEGIN");
  exec(db.get(), kProfileRow);
  insert_all(db.get(),
             "INSERT INTO sync_outbox (operation_id, property_id, user_id, aggregate_type, aggregate_id, "
             "operation_type, payload_json, status, created_at) VALUES (?1, 'prop-1', 'user-1', 'POS_ORDER', ?1, "
             "'POS_ORDER_CREATE', ?2, ?3, printf('2024-01-01T00:00:%06.3fZ', ?4 / 1000.0))",
             kOutboxRows, [&](sqlite3_stmt* stmt, int i) {
               const std::string id = "op-" + std::to_string(i);
               bind_text(stmt, 1, id);
               bind_text(stmt, 2, rows.outbox[id]);
               bind_text(stmt, 3, rows.conflicts.contains(id) ? "CONFLICT" : "PENDING");
               sqlite3_bind_int(stmt, 4, i);
             });
  insert_all(db.get(),
             "INSERT INTO local_snapshots VALUES ('prop-1', 'OPERATIONAL_AREA', ?1, 1, ?2, '2024-01-01', "
             "'2024-01-02')",
             kSnapshotRows, [&](sqlite3_stmt* stmt, int i) {
               const std::string id = "area-" + std::to_string(i);
               bind_text(stmt, 1, id);
               bind_text(stmt, 2, rows.snapshots[id]);
             });
  std::vector<std::string> conflicted;
  for (const auto& [id, payloads] : rows.conflicts) conflicted.push_back(id);
  insert_all(db.get(),
             "INSERT INTO sync_conflicts (id, operation_id, property_id, conflict_code, local_payload_json, "
             "server_payload_json, created_at) VALUES ('c-' || ?1, ?1, 'prop-1', 'POS_CLOSED', ?2, ?3, "
             "'2024-01-02')",
             static_cast<int>(conflicted.size()), [&](sqlite3_stmt* stmt, int i) {
               const auto& [local, server] = rows.conflicts[conflicted[static_cast<std::size_t>(i)]];
               bind_text(stmt, 1, conflicted[static_cast<std::size_t>(i)]);
               bind_text(stmt, 2, local);
               if (server) bind_text(stmt, 3, *server);
             });
  exec(db.get(), "COMMIT");
  return rows;
}

// Every payload text of a table, by the row's key.
std::map<std::string, std::optional<std::string>> column_by_key(sqlite3* db, std::string_view sql) {
  std::map<std::string, std::optional<std::string>> values;
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
    const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    std::optional<std::string> value;
    if (sqlite3_column_type(stmt, 1) != SQLITE_NULL) value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    values[key] = value;
  }
  sqlite3_finalize(stmt);
  return values;
}

bool is_sealed_column(const std::optional<std::string>& text) {
  return text && text->starts_with("\"enc:v1:") && text->ends_with("\"") && text->size() > 9;
}

// What one look at the store found, column by column.
struct StoreLook {
  long long version = -1;
  bool protected_column = false;
  std::string integrity;
  std::string profile_columns;
  std::optional<std::string> protected_profile;
  std::map<std::string, std::optional<std::string>> outbox;
  std::map<std::string, std::optional<std::string>> snapshots;
  std::map<std::string, std::optional<std::string>> conflict_local;
  std::map<std::string, std::optional<std::string>> conflict_server;
};

StoreLook look_at(const std::filesystem::path& file) {
  StoreLook look;
  TestConnection db = connect(file);
  look.integrity = query_text(db.get(), "PRAGMA integrity_check").value_or("");
  look.version = query_int(db.get(), "SELECT COALESCE(MAX(version), 0) FROM local_schema_migrations");
  look.protected_column = query_int(db.get(), "SELECT COUNT(*) FROM pragma_table_info('desktop_session_profile') "
                                              "WHERE name = 'protected_profile'") == 1;
  look.profile_columns = query_text(db.get(), kProfileColumns).value_or("<no profile>");
  if (look.protected_column) {
    look.protected_profile = query_text(db.get(), "SELECT protected_profile FROM desktop_session_profile");
  }
  look.outbox = column_by_key(db.get(), "SELECT operation_id, payload_json FROM sync_outbox");
  look.snapshots = column_by_key(db.get(), "SELECT resource_id, payload_json FROM local_snapshots");
  look.conflict_local = column_by_key(db.get(), "SELECT operation_id, local_payload_json FROM sync_conflicts");
  look.conflict_server = column_by_key(db.get(), "SELECT operation_id, server_payload_json FROM sync_conflicts");
  return look;
}

// How many values of a column are still the legacy text, how many sealed,
// how many neither (or missing).
struct ColumnCount {
  int plain = 0;
  int sealed = 0;
  int other = 0;
};

ColumnCount count_column(const std::map<std::string, std::optional<std::string>>& found,
                         const std::map<std::string, std::optional<std::string>>& legacy) {
  ColumnCount count;
  if (found.size() != legacy.size()) count.other += 1;
  for (const auto& [key, plain] : legacy) {
    const auto it = found.find(key);
    if (it == found.end()) {
      ++count.other;
    } else if (!plain) {
      // A conflict without a server answer keeps NULL in both states.
      (it->second ? count.other : count.plain) += 1;
    } else if (it->second == plain) {
      ++count.plain;
    } else if (is_sealed_column(it->second)) {
      ++count.sealed;
    } else {
      ++count.other;
    }
  }
  return count;
}

std::map<std::string, std::optional<std::string>> as_optional(const std::map<std::string, std::string>& rows) {
  std::map<std::string, std::optional<std::string>> values;
  for (const auto& [key, text] : rows) values[key] = text;
  return values;
}

enum class StoreState { Version2Untouched, Version3Complete, Mixed };

// Version 2 untouched: every payload and the profile exactly as written, no
// new column. Version 3 complete: every payload sealed, the profile blanked
// and sealed into its column. Anything else is a mix.
StoreState classify(const StoreLook& look, const LegacyRows& legacy, std::string& detail) {
  std::map<std::string, std::optional<std::string>> legacy_local;
  std::map<std::string, std::optional<std::string>> legacy_server;
  for (const auto& [id, payloads] : legacy.conflicts) {
    legacy_local[id] = payloads.first;
    legacy_server[id] = payloads.second;
  }
  const std::pair<const char*, ColumnCount> columns[] = {
      {"sync_outbox.payload_json", count_column(look.outbox, as_optional(legacy.outbox))},
      {"local_snapshots.payload_json", count_column(look.snapshots, as_optional(legacy.snapshots))},
      {"sync_conflicts.local_payload_json", count_column(look.conflict_local, legacy_local)},
      {"sync_conflicts.server_payload_json", count_column(look.conflict_server, legacy_server)},
  };
  bool all_plain = look.version == 2 && !look.protected_column && look.profile_columns == kPlainProfile;
  bool all_sealed = look.version == 3 && look.protected_column && look.profile_columns == kBlankedProfile &&
                    look.protected_profile && look.protected_profile->starts_with("enc:v1:");
  detail = "version " + std::to_string(look.version) + (look.protected_column ? ", protected column" : "") +
           ", profile " + look.profile_columns + ", integrity " + look.integrity;
  for (const auto& [name, count] : columns) {
    detail += "; " + std::string(name) + ": " + std::to_string(count.plain) + " plain, " +
              std::to_string(count.sealed) + " sealed, " + std::to_string(count.other) + " other";
    all_plain = all_plain && count.sealed == 0 && count.other == 0;
    // NULL server payloads stay NULL and count as plain in both states.
    const bool nulls_only = std::string_view(name) == "sync_conflicts.server_payload_json";
    all_sealed = all_sealed && count.other == 0 && (count.plain == 0 || nulls_only);
  }
  if (look.integrity != "ok") return StoreState::Mixed;
  if (all_plain) return StoreState::Version2Untouched;
  if (all_sealed) return StoreState::Version3Complete;
  return StoreState::Mixed;
}

TEST(CrashDuringMigration, AKilledSealingLeavesVersion2UntouchedOrVersion3Complete) {
  KORVANE_REQUIRE_TEST_SESSION(in_crash_test_session(), "the private Secret Service");
  std::mt19937 random = seeded_random(20261217);
  TempFolder folder;
  const auto store = folder.path() / "vardeliqo-desktop.sqlite3";
  const std::string device = common::new_uuid_v4().value();
  create_version2_store(store, device);
  const LegacyRows legacy = fill_legacy_store(store);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  std::string detail;
  ASSERT_EQ(classify(look_at(store), legacy, detail), StoreState::Version2Untouched) << detail;

  // One undisturbed run on a copy shows how far the write-ahead log grows
  // while this store is sealed: the sealing transaction spills its pages
  // there long before it commits, so the log's size tells how far a run has
  // got. The copy shares the device id, so it also makes the key that the
  // real store then finds, as a start whose migration failed would have.
  const auto probe = folder.path() / "probe.sqlite3";
  std::filesystem::copy_file(store, probe);
  {
    ChildProcess driver(sync_driver(), {"open", probe.string()}, driver_environment());
    const auto status = driver.wait_for_exit(120s);
    ASSERT_EQ(status, 0) << driver.standard_error();
  }
  const auto log_of = [](std::filesystem::path file) {
    file += "-wal";
    std::error_code missing;
    const auto bytes = std::filesystem::file_size(file, missing);
    return missing ? std::uintmax_t{0} : bytes;
  };
  const std::uintmax_t full_log = log_of(probe);
  std::printf("[ migration  ] an undisturbed open wrote %ju bytes of log\n", full_log);
  ASSERT_GT(full_log, 4u << 20) << "the store is too small for the sealing to take a while";

  // Most kills come once the log has reached a random size short of the
  // commit; some come after a random pause from the start, while the
  // process is still starting, finding its key or beginning the sealing.
  std::uniform_int_distribution<int> early(0, 3);
  std::uniform_int_distribution<int> pause_ms(0, 200);
  std::uniform_int_distribution<std::uintmax_t> log_size(64u << 10, full_log * 6 / 10);
  int found_version2 = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    // The look at the store after the previous kill closed the last
    // connection, which removes the log: each run starts from none.
    ASSERT_EQ(log_of(store), 0u);
    const bool at_start = early(random) == 0;
    const auto pause = std::chrono::milliseconds(pause_ms(random));
    const std::uintmax_t threshold = log_size(random);
    ChildProcess driver(sync_driver(), {"open", store.string()}, driver_environment());
    ASSERT_TRUE(driver.started());
    std::optional<int> status;
    if (at_start) {
      std::this_thread::sleep_for(pause);
    } else {
      while (log_of(store) < threshold && !(status = driver.wait_for_exit(0ms))) std::this_thread::sleep_for(1ms);
    }
    const std::uintmax_t log_at_kill = log_of(store);
    if (!status) {
      driver.send_signal(SIGKILL);
      status = driver.wait_for_exit(30s);
    }

    const StoreState state = classify(look_at(store), legacy, detail);
    std::printf("[ migration  ] kill %d %s: %s with %ju bytes of log; %s\n", kill,
                at_start ? ("after " + std::to_string(pause.count()) + " ms").c_str()
                         : ("at " + std::to_string(threshold) + " bytes of log").c_str(),
                status ? "it had already finished" : "killed", log_at_kill,
                state == StoreState::Version2Untouched   ? "version 2 untouched"
                : state == StoreState::Version3Complete ? "version 3 complete"
                                                         : "MIXED");
    ASSERT_NE(state, StoreState::Mixed) << "after kill " << kill << ": " << detail;
    if (state == StoreState::Version3Complete) break;
    ++found_version2;
  }
  std::printf("[ migration  ] %d kill(s) found version 2 untouched\n", found_version2);

  // The next start completes the migration.
  ChildProcess driver(sync_driver(), {"open", store.string()}, driver_environment());
  ASSERT_EQ(driver.wait_for_exit(120s), 0) << driver.standard_error();
  const StoreLook look = look_at(store);
  ASSERT_EQ(classify(look, legacy, detail), StoreState::Version3Complete) << detail;

  // Sealed exactly once: every value opens, under its own row's context, to
  // the legacy value itself (a second sealing would open to an envelope).
  platform::SecretServiceVault vault;
  auto key = crypto::load_data_key(vault, device);
  ASSERT_TRUE(key && *key) << (key ? "no key in the vault" : key.error());
  const crypto::DataProtectionKey& data_key = **key;
  for (const auto& [id, plain] : legacy.outbox) {
    auto value = crypto::unprotect_value(data_key, look.outbox.at(id).value(), crypto::operation_context(id));
    ASSERT_TRUE(value) << id << ": " << value.error();
    ASSERT_EQ(*value, json::parse(plain)) << id;
  }
  for (const auto& [id, plain] : legacy.snapshots) {
    auto value = crypto::unprotect_value(data_key, look.snapshots.at(id).value(),
                                         crypto::snapshot_context(kProperty, kSnapshotType, id));
    ASSERT_TRUE(value) << id << ": " << value.error();
    ASSERT_EQ(*value, json::parse(plain)) << id;
  }
  for (const auto& [id, payloads] : legacy.conflicts) {
    auto local = crypto::unprotect_value(data_key, look.conflict_local.at(id).value(), crypto::operation_context(id));
    ASSERT_TRUE(local) << id << ": " << local.error();
    ASSERT_EQ(*local, json::parse(payloads.first)) << id;
    if (!payloads.second) continue;
    auto server =
        crypto::unprotect_value(data_key, look.conflict_server.at(id).value(), crypto::conflict_server_context(id));
    ASSERT_TRUE(server) << id << ": " << server.error();
    ASSERT_EQ(*server, json::parse(*payloads.second)) << id;
  }
  auto profile = database::unprotect_session_profile(data_key, look.protected_profile.value(), crypto::kSessionProfileContext);
  ASSERT_TRUE(profile) << profile.error();
  EXPECT_EQ(profile->email, "ana@hotel.test");
  EXPECT_EQ(profile->permissions, (std::vector<std::string>{"pos.create_order", "stays.check_in"}));
}

}  // namespace
}  // namespace korvane::testing
