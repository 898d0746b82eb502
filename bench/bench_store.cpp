// The outbox against plain SQLite on the same data and settings (WAL,
// synchronous FULL):
// - enqueue: seal + insert through the store lock, against a raw insert of
//   the same column bytes with a statement prepared once;
// - list of 10,000 rows: list_outbox (every payload opened and parsed into
//   records), against a raw select of the same rows with a raw AES-256-GCM
//   open of each payload.

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench_memory_vault.h"
#include "bench_timing.h"
#include "crypto/payload_context.h"
#include "crypto/protected_value.h"
#include "database/open_database.h"
#include "database/outbox_queue.h"
#include "database/schema_sql.h"
#include "platform/credential_vault.h"
#include "platform/process_heap.h"

namespace {

using namespace korvane;

using bench::BenchVault;

// Does not return, so callers use the value they just checked without a failure branch of their
// own.
void die(const char* what) {
  std::fprintf(stderr, "bench_store: %s\n", what);
  std::exit(1);
}

// A point-of-sale order as the front end sends it, about 400 bytes of JSON.
nlohmann::json order_payload(int n) {
  // The four order lines are the same for every n, with quantities 1 to 4; only clientReference
  // changes, so payloads of different rows differ by a few digits at most.
  nlohmann::json lines = nlohmann::json::array();
  for (int i = 0; i < 4; ++i) {
    lines.push_back({{"productId", "3f6c2a8e-1b7d-4c5e-9a0f-" + std::to_string(100000000000 + i)},
                     {"name", "Grilled fish"},
                     {"quantity", 1 + i},
                     {"unitPrice", 12.5},
                     {"note", ""}});
  }
  return {{"outlet", "RESTAURANT"},
          {"order", {{"clientReference", "DESKTOP-" + std::to_string(n)}, {"table", "T4"}, {"lines", lines}}}};
}

// Distinct n give distinct ids of fixed length: 7 becomes 00000000-0000-4000-8000-000000000007,
// which is 36 characters and, with the terminating NUL, fills the buffer exactly.
std::string operation_id(int n) {
  char text[37];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return text;
}

// Closes on scope exit. A null handle is a harmless no-op, so the struct may go out of scope
// before anything was opened.
struct RawConnection {
  sqlite3* db = nullptr;
  ~RawConnection() { sqlite3_close_v2(db); }
};

// OR IGNORE turns a duplicate key into a successful statement that adds nothing, which is why
// insert_row also looks at the change count. created_at has millisecond resolution, so rows
// inserted quickly can share a value.
constexpr std::string_view kRawInsert =
    "INSERT OR IGNORE INTO sync_outbox ( operation_id, property_id, user_id, aggregate_type, aggregate_id, "
    "operation_type, payload_json, created_at ) VALUES ( ?1, ?2, ?3, ?4, ?5, ?6, ?7, "
    "strftime('%Y-%m-%dT%H:%M:%fZ', 'now') )";

void bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite take its own copy. Bindings survive sqlite3_reset, so the
  // statement would otherwise keep pointers to strings its caller has already destroyed.
  if (sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
    die("bind failed");
  }
}

void insert_row(sqlite3_stmt* insert, const std::string& id, const std::string& column) {
  bind_text(insert, 1, id);
  bind_text(insert, 2, "prop-1");
  bind_text(insert, 3, "user-1");
  bind_text(insert, 4, "POS_ORDER");
  bind_text(insert, 5, "DESKTOP-1");
  bind_text(insert, 6, "POS_ORDER_CREATE");
  bind_text(insert, 7, column);
  // Both tests are needed: an ignored duplicate still steps to SQLITE_DONE, but with 0 changes.
  if (sqlite3_step(insert) != SQLITE_DONE || sqlite3_changes(sqlite3_db_handle(insert)) != 1) {
    die("raw insert failed");
  }
  // A statement that has been stepped must be reset before new values can be bound for the next
  // row.
  sqlite3_reset(insert);
}

void bench_enqueue(const std::filesystem::path& folder) {
  BenchVault vault;
  auto opened = database::open_database(folder / "ours.sqlite3", vault);
  if (!opened) die(opened.error().c_str());
  database::Database& db = **opened;

  // The floor: a file with the same settings and schema.
  RawConnection raw;
  // The chain stops at the first failure, so the schema is created only on an open connection that
  // already has its settings.
  if (sqlite3_open_v2((folder / "raw.sqlite3").c_str(), &raw.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK ||
      !database::run_batch(raw.db, database::CONNECTION_SETTINGS_SQL) ||
      !database::run_batch(raw.db, database::MIGRATION_V1_SQL)) {
    die("raw store");
  }
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(raw.db, kRawInsert.data(), static_cast<int>(kRawInsert.size()), &insert, nullptr) !=
      SQLITE_OK) {
    die("raw prepare");
  }

  const nlohmann::json payload = order_payload(1);
  int next = 0;
  // One warm-up batch and 21 timed batches of 20 calls make 440 inserts, with ids 0 to 439. The
  // counter never repeats, so each call adds a new row.
  const double ours = bench::median_micros(
      [&] {
        const std::string id = operation_id(next++);
        auto queued = database::enqueue_operation(
            db, {id, "prop-1", "user-1", "POS_ORDER", "DESKTOP-1", "POS_ORDER_CREATE", payload});
        if (!queued) die(queued.error().c_str());
      },
      20, 21);

  // The same bytes ours wrote: one sealed column of that payload.
  auto column = crypto::protect_value(db.key, payload, crypto::operation_context(operation_id(0)));
  if (!column) die("seal");
  int raw_next = 0;
  // No transaction is open, so each raw insert commits by itself.
  const double floor = bench::median_micros([&] { insert_row(insert, operation_id(raw_next++), *column); }, 20, 21);
  sqlite3_finalize(insert);

  bench::report("store_enqueue", ours, floor, "us", 1.5);
}

// One raw open of a stored column: strip the JSON quotes and the prefix,
// Base64-decode, AES-256-GCM decrypt with the context as associated data.
std::size_t raw_open(const database::Database& db, std::string_view column, std::string_view id,
                     std::vector<unsigned char>& scratch, std::vector<unsigned char>& plain) {
  // Drops the opening quote and the 7 prefix characters in front, and the closing quote at the
  // end: 9 characters in all. The column must be at least that long.
  const std::string_view body = column.substr(1 + 7, column.size() - 2 - 7);
  scratch.resize(body.size());
  const int decoded = EVP_DecodeBlock(scratch.data(), reinterpret_cast<const unsigned char*>(body.data()),
                                      static_cast<int>(body.size()));
  if (decoded < 0) die("base64");
  // EVP_DecodeBlock counts padding as decoded zero bytes, so those are taken off. For a 400-byte
  // text, nonce and tag make 428 bytes, or 572 Base64 characters ending in one "="; decoding
  // reports 429, less 1 is 428, less 12 and 16 is 400.
  const std::size_t padding = (body.ends_with("==") ? 2 : body.ends_with("=") ? 1 : 0);
  const std::size_t size = static_cast<std::size_t>(decoded) - padding;
  const std::size_t text_size = size - 12 - 16;
  plain.resize(text_size);
  char context[64];
  // The context must match the one used for sealing byte for byte or the tag check fails.
  // "operation:" and a 36-character id take 46 of the 64 bytes.
  const int context_size = std::snprintf(context, sizeof context, "operation:%.*s", static_cast<int>(id.size()),
                                         id.data());
  int len = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // The decoded bytes are a 12-byte nonce, the ciphertext, then a 16-byte tag. The update with a
  // null output feeds the associated data, and the tag has to be set before the final call, which
  // is where it is verified.
  if (EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, db.key.bytes.data(), scratch.data()) != 1 ||
      EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(context), context_size) != 1 ||
      EVP_DecryptUpdate(ctx, plain.data(), &len, scratch.data() + 12, static_cast<int>(text_size)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, scratch.data() + 12 + text_size) != 1 ||
      EVP_DecryptFinal_ex(ctx, plain.data() + len, &len) != 1) {
    die("raw decrypt");
  }
  EVP_CIPHER_CTX_free(ctx);
  return text_size;
}

// The store is opened through open_database first, because that creates the file and the key; the
// seeding and raw connections open the existing file without the create flag.
void bench_list(const std::filesystem::path& folder) {
  constexpr int kRows = 10'000;
  BenchVault vault;
  const auto file = folder / "list.sqlite3";
  auto opened = database::open_database(file, vault);
  if (!opened) die(opened.error().c_str());
  database::Database& db = **opened;

  // Seeded in one transaction with exactly what enqueue_operation writes.
  {
    RawConnection seed;
    if (sqlite3_open_v2(file.c_str(), &seed.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) die("seed open");
    // A single commit covers all 10,000 rows instead of one commit per insert.
    sqlite3_exec(seed.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(seed.db, kRawInsert.data(), static_cast<int>(kRawInsert.size()), &insert, nullptr);
    for (int n = 0; n < kRows; ++n) {
      const std::string id = operation_id(n);
      // Every row is sealed under its own id, since raw_open rebuilds the context from the id it
      // reads; one shared column would fail to open.
      auto column = crypto::protect_value(db.key, order_payload(n), crypto::operation_context(id));
      if (!column) die("seal");
      insert_row(insert, id, *column);
    }
    sqlite3_finalize(insert);
    if (sqlite3_exec(seed.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) die("seed commit");
  }

  const auto ours_once = [&] {
    auto listed = database::list_outbox(db);
    if (!listed || listed->size() != kRows) die("list_outbox");
    bench::keep(listed->back().attempts);
  };

  RawConnection raw;
  if (sqlite3_open_v2(file.c_str(), &raw.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) die("raw open");
  // Ties in created_at are settled by rowid, that is by insertion order.
  constexpr std::string_view kSelect =
      "SELECT operation_id, aggregate_type, aggregate_id, operation_type, payload_json, status, attempts, "
      "created_at, last_error_code FROM sync_outbox ORDER BY created_at, rowid";
  // Both buffers are reused from row to row, so the floor allocates only when a payload outgrows
  // them.
  std::vector<unsigned char> scratch;
  std::vector<unsigned char> plain;
  const auto floor_once = [&] {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(raw.db, kSelect.data(), static_cast<int>(kSelect.size()), &select, nullptr) !=
            SQLITE_OK) {
          die("raw select");
        }
        std::size_t rows = 0;
        std::size_t bytes = 0;
        // The text views stay valid only until the next step, so each row is opened before moving
        // on. An error ends the loop just as the last row does; the row count below tells them
        // apart.
        while (sqlite3_step(select) == SQLITE_ROW) {
          const std::string_view id(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                                    static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
          const std::string_view column(reinterpret_cast<const char*>(sqlite3_column_text(select, 4)),
                                        static_cast<std::size_t>(sqlite3_column_bytes(select, 4)));
          bytes += raw_open(db, column, id, scratch, plain);
          ++rows;
        }
        sqlite3_finalize(select);
        if (rows != kRows) die("raw rows");
        bench::keep(bytes);
  };
  // Rounds alternate between the two sides so that a change in the machine's
  // load during the run falls on both.
  std::vector<double> ours_rounds;
  std::vector<double> floor_rounds;
  // Each median_micros call runs one warm-up pass and three timed ones, so each side lists the
  // table 28 times over seven rounds. The reported figure is the median of the seven round
  // medians.
  for (int round = 0; round < 7; ++round) {
    ours_rounds.push_back(bench::median_micros(ours_once, 1, 3));
    floor_rounds.push_back(bench::median_micros(floor_once, 1, 3));
  }
  const double ours = bench::median_of(ours_rounds);
  const double floor = bench::median_of(floor_rounds);

  // Microseconds become milliseconds on both sides, which leaves the ratio unchanged.
  bench::report("store_list_outbox_10k", ours / 1000.0, floor / 1000.0, "ms", 1.5);
}

}  // namespace

int main() {
  korvane::platform::hold_freed_heap_between_bursts();  // as the app runs
  // mkdtemp writes the generated name over the X characters, so this has to be a writable array,
  // and the returned pointer refers to it.
  char pattern[] = "/var/tmp/korvane-bench-store.XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) die("mkdtemp");
  const std::filesystem::path folder(made);
  bench_enqueue(folder);
  bench_list(folder);
  std::error_code ignored;
  // Runs after both benchmarks have returned and their raw connections are closed. The error_code
  // overload keeps a failed removal from throwing, so it does not affect the exit status.
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
