// Sealed columns altered on disk: each way of breaking an envelope, in each
// sealed column. The command that opens the column answers the envelope's
// fixed sentence as "DESKTOP_LOCAL_ERROR"; nothing crashes, the store is not
// poisoned, and the other commands keep working. Conflict copies are never
// opened, so breaking them blocks nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/dispatcher.h"
#include "app/desktop_commands.h"
#include "auth/login_desktop.h"
#include "auth/restore_session.h"
#include "auth/session_vault.h"
#include "auth/unlock_desktop.h"
#include "database/conflict_store.h"
#include "database/open_database.h"
#include "database/outbox_queue.h"
#include "database/snapshot_cache.h"
#include "session_fixture.h"
#include "support/loopback_only.h"
#include "support/command_replies.h"
#include "support/fake_cloud/fake_cloud.h"
#include "support/legacy_store_fixture.h"

namespace korvane::testing {
namespace {

using nlohmann::json;

constexpr std::string_view kIntegrity = "The protected local payload failed integrity verification.";
constexpr std::string_view kUnsupported = "The protected local payload uses an unsupported encryption format.";
constexpr std::string_view kNotBase64 = "The protected local payload contains invalid encrypted data.";
constexpr std::string_view kIncomplete = "The protected local payload is incomplete.";
constexpr std::string_view kNoEnvelope = "The protected local payload does not contain an encrypted envelope.";
constexpr std::string_view kEnvelopePrefix = "enc:v1:";

// One way of breaking a sealed value. `envelope` is the value's own bare
// envelope, `other` the envelope of another row of the same column.
struct Tampering {
  const char* label;
  std::function<std::string(const std::string& envelope, const std::string& other)> bare;
  bool plain_json = false;           // the whole column replaced by plain JSON
  std::string_view message;          // for a column that holds the envelope as a JSON string
  std::string_view profile_message;  // for the profile's bare envelope
};

const std::vector<Tampering>& tamperings() {
  static const std::vector<Tampering> all = {
      {"one ciphertext character changed",
       [](const std::string& envelope, const std::string&) {
         std::string changed = envelope;
         // Past the prefix and the 16 characters of the nonce: the ciphertext.
         char& c = changed[kEnvelopePrefix.size() + 18];
         c = c == 'A' ? 'B' : 'A';
         return changed;
       },
       false, kIntegrity, kIntegrity},
      {"another row's envelope", [](const std::string&, const std::string& other) { return other; }, false,
       kIntegrity, kIntegrity},
      {"another format version",
       [](const std::string& envelope, const std::string&) { return "enc:v2:" + envelope.substr(kEnvelopePrefix.size()); },
       false, kUnsupported, kUnsupported},
      {"not Base64", [](const std::string&, const std::string&) { return std::string("enc:v1:****"); }, false,
       kNotBase64, kNotBase64},
      {"cut short to its nonce",
       [](const std::string& envelope, const std::string&) { return envelope.substr(0, kEnvelopePrefix.size() + 16); },
       false, kIncomplete, kIncomplete},
      {"plain JSON where the envelope belongs",
       [](const std::string&, const std::string&) { return std::string(R"({"outlet":"BAR"})"); }, true,
       kNoEnvelope, kUnsupported},
  };
  return all;
}

// The column text for a tampering: JSON columns keep a JSON string (their
// json_valid checks must still hold), except where plain JSON is the point.
std::string column_text(const Tampering& t, const std::string& column, const std::string& other_column) {
  const std::string envelope = json::parse(column).get<std::string>();
  const std::string other = json::parse(other_column).get<std::string>();
  const std::string bare = t.bare(envelope, other);
  return t.plain_json ? bare : json(bare).dump();
}

shell::CommandReply local_error(std::string_view message) {
  return {false, json{{"code", "DESKTOP_LOCAL_ERROR"}, {"message", message}}.dump()};
}

auth::DesktopAuthError local_auth_error(std::string_view message) {
  return {"DESKTOP_LOCAL_ERROR", std::string(message)};
}

std::string sql_text(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

class FaultTamperedEnvelope : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::clear_proxy_environment();
    auth::set_cached_access_token(std::nullopt);
    ASSERT_TRUE(cloud_.start());
    testing::serve_as_workstation_cloud(cloud_.base_url());
    state_.vault = std::make_unique<ServiceVault>();
    auto opened = database::open_database(file(), *state_.vault);
    ASSERT_TRUE(opened) << opened.error();
    state_.database = std::move(*opened);
    auto session = auth::login_desktop(db(), *state_.vault, cloud_.base_url(), kManagerEmail, kManagerPassword, true);
    ASSERT_TRUE(session) << session.error().code << " " << session.error().message;

    queue("op-1");
    queue("op-2");
    queue("op-3");
    queue("op-4");
    ASSERT_TRUE(database::record_conflict(db(), "op-3", "POS_CLOSED", "The outlet is closed."));
    ASSERT_TRUE(database::record_conflict(db(), "op-4", "POS_CLOSED", "The outlet is closed."));
    ASSERT_TRUE(database::save_snapshot(db(), kSamplePropertyId, "OPERATIONAL_AREA", "front-desk", json{{"rooms", 12}}));
    ASSERT_TRUE(database::save_snapshot(db(), kSamplePropertyId, "OPERATIONAL_AREA", "inventory", json{{"items", 3}}));
    cloud_.clear_log();
  }

  void TearDown() override {
    auth::set_cached_access_token(std::nullopt);
    cloud::reset_workstation_clouds_for_testing();
    cloud_.stop();
  }

  [[nodiscard]] std::filesystem::path file() const { return folder_.path() / "vardeliqo-desktop.sqlite3"; }
  database::Database& db() { return *state_.database; }
  sqlite3* inspector() {
    if (!inspector_) inspector_ = connect(file());
    return inspector_.get();
  }

  // An order the cloud accepts: one takeaway jollof.
  static json order(const std::string& reference) {
    return {{"action", "SEND"},
            {"clientReference", reference},
            {"covers", 2},
            {"items", json::array({{{"menuItemId", "item-0"}, {"quantity", 1.0}}})},
            {"orderType", "TAKEAWAY"}};
  }

  void queue(const std::string& id) {
    const std::string reference = "DESKTOP-" + id;
    const json payload{{"order", order(reference)}, {"outlet", "RESTAURANT"}};
    const database::NewOutboxOperation operation{id, kSamplePropertyId, kManagerId, "POS_ORDER", reference,
                                                 "POS_ORDER_CREATE", payload};
    ASSERT_TRUE(database::enqueue_operation(db(), operation));
  }

  std::string read(const std::string& table, const std::string& column, const std::string& where) {
    return query_text(inspector(), "SELECT " + column + " FROM " + table + " WHERE " + where).value();
  }
  void write(const std::string& table, const std::string& column, const std::string& where, std::string_view text) {
    exec(inspector(), "UPDATE " + table + " SET " + column + " = " + sql_text(text) + " WHERE " + where);
  }

  shell::CommandReply call(std::string command, std::string args = "{}") {
    auto reply = call_and_wait(dispatcher(), std::move(command), std::move(args));
    EXPECT_TRUE(reply);
    return reply.value_or(shell::CommandReply{});
  }
  // An asynchronous command, through the shell's entry, awaited.
  shell::CommandReply serve(std::string command, std::string args) {
    ReplyRecorder recorder;
    app::serve_command(dispatcher(), std::move(command), std::move(args), recorder.sink());
    EXPECT_TRUE(recorder.wait_for(1));
    const auto replies = recorder.replies();
    return replies.empty() ? shell::CommandReply{} : replies.front();
  }
  app::Dispatcher dispatcher() { return app::Dispatcher{table_, workers_, state_}; }
  std::string sync_args() const { return json{{"apiBaseUrl", cloud_.base_url()}}.dump(); }

  // The app still answers: the store is not poisoned and another command
  // that reads it succeeds.
  void expect_app_keeps_working() {
    EXPECT_FALSE(db().lock.poisoned);
    const auto status = call("get_desktop_status");
    EXPECT_TRUE(status.ok) << status.json;
    if (status.ok) {
      EXPECT_EQ(parsed(status)["conflicts"], 2);
    }
  }

  TempFolder folder_;
  FakeCloud cloud_;
  commands::AppState state_;
  const commands::CommandTable table_ = app::desktop_command_table();
  app::WorkerPool workers_{2};
  TestConnection inspector_;
};

TEST_F(FaultTamperedEnvelope, AQueuedPayloadFailsTheOutboxAndTheReplayWithItsSentence) {
  const std::string where = "operation_id = 'op-1'";
  const std::string original = read("sync_outbox", "payload_json", where);
  const std::string other = read("sync_outbox", "payload_json", "operation_id = 'op-2'");
  for (const Tampering& t : tamperings()) {
    SCOPED_TRACE(t.label);
    write("sync_outbox", "payload_json", where, column_text(t, original, other));

    EXPECT_EQ(call("get_desktop_outbox"), local_error(t.message));
    EXPECT_EQ(serve("sync_desktop_outbox", sync_args()), local_error(t.message));
    // The replay read the whole outbox before sending anything.
    EXPECT_TRUE(cloud_.requests_to("POST", "/api/v1/pos/RESTAURANT/orders").empty());
    expect_app_keeps_working();

    write("sync_outbox", "payload_json", where, original);
    EXPECT_TRUE(call("get_desktop_outbox").ok);
  }
  // Put back, the same change replays normally.
  const auto synced = serve("sync_desktop_outbox", sync_args());
  ASSERT_TRUE(synced.ok) << synced.json;
  EXPECT_EQ(cloud_.count("POST", "/api/v1/pos/RESTAURANT/orders"), 2u);
}

TEST_F(FaultTamperedEnvelope, ACachedSnapshotFailsToLoadWithItsSentenceAndTheOthersStillLoad) {
  const std::string where = "resource_id = 'front-desk'";
  const std::string original = read("local_snapshots", "payload_json", where);
  const std::string other = read("local_snapshots", "payload_json", "resource_id = 'inventory'");
  for (const Tampering& t : tamperings()) {
    SCOPED_TRACE(t.label);
    write("local_snapshots", "payload_json", where, column_text(t, original, other));

    auto loaded = database::load_snapshot(db(), kSamplePropertyId, "OPERATIONAL_AREA", "front-desk");
    ASSERT_FALSE(loaded) << "a broken snapshot must not load (nor count as a cache miss)";
    EXPECT_EQ(loaded.error(), t.message);
    auto untouched = database::load_snapshot(db(), kSamplePropertyId, "OPERATIONAL_AREA", "inventory");
    ASSERT_TRUE(untouched) << untouched.error();
    EXPECT_EQ(untouched.value()->data, (json{{"items", 3}}));
    expect_app_keeps_working();

    write("local_snapshots", "payload_json", where, original);
  }
  auto loaded = database::load_snapshot(db(), kSamplePropertyId, "OPERATIONAL_AREA", "front-desk");
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded.value()->data, (json{{"rooms", 12}}));
}

TEST_F(FaultTamperedEnvelope, BrokenConflictCopiesBlockNothing) {
  // Every way of breaking both conflict columns of both conflicts at once.
  std::map<std::string, std::pair<std::string, std::string>> originals;  // column: op-3, op-4
  for (const char* column : {"local_payload_json", "server_payload_json"}) {
    originals[column] = {read("sync_conflicts", column, "operation_id = 'op-3'"),
                         read("sync_conflicts", column, "operation_id = 'op-4'")};
  }
  for (const Tampering& t : tamperings()) {
    SCOPED_TRACE(t.label);
    for (const auto& [column, texts] : originals) {
      const auto& [three, four] = texts;
      write("sync_conflicts", column, "operation_id = 'op-3'", column_text(t, three, four));
      write("sync_conflicts", column, "operation_id = 'op-4'", column_text(t, four, three));
    }
    const auto outbox = call("get_desktop_outbox");
    ASSERT_TRUE(outbox.ok) << outbox.json;
    EXPECT_EQ(parsed(outbox).size(), 4u);
    expect_app_keeps_working();
  }
  // Retry and discard work on them; the retried change replays with the
  // queued payload, which the conflict copy never stood in for.
  EXPECT_TRUE(call("retry_desktop_operation", R"({"operationId":"op-3"})").ok);
  EXPECT_TRUE(call("discard_desktop_operation", R"({"operationId":"op-4"})").ok);
  const auto synced = serve("sync_desktop_outbox", sync_args());
  ASSERT_TRUE(synced.ok) << synced.json;
  EXPECT_EQ(parsed(synced), json::array());
  const auto sent = cloud_.requests_to("POST", "/api/v1/pos/RESTAURANT/orders");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(json::parse(sent[2].body), order("DESKTOP-op-3"));
}

TEST_F(FaultTamperedEnvelope, ABrokenProfileFailsUnlockAndRestoreWithItsSentenceAndASignInMendsIt) {
  const std::string original = read("desktop_session_profile", "protected_profile", "id = 1");
  // Another sealed profile, for the swapped-envelope case: the same text
  // sealed again would open, so take a value of another context instead.
  const std::string other = json::parse(read("local_snapshots", "payload_json", "resource_id = 'inventory'")).get<std::string>();
  for (const Tampering& t : tamperings()) {
    SCOPED_TRACE(t.label);
    write("desktop_session_profile", "protected_profile", "id = 1", t.bare(original, other));

    auto unlocked = auth::unlock_desktop(db(), *state_.vault, kManagerPassword);
    ASSERT_FALSE(unlocked);
    EXPECT_EQ(unlocked.error(), local_auth_error(t.profile_message));
    auth::set_cached_access_token(std::nullopt);
    auto restored = auth::restore_desktop_session(db(), *state_.vault, cloud_.base_url());
    ASSERT_FALSE(restored);
    EXPECT_EQ(restored.error(), local_auth_error(t.profile_message));
    expect_app_keeps_working();
    // Whose the queued work is cannot be told: the listing says why.
    EXPECT_EQ(call("get_desktop_outbox"), local_error(t.profile_message));
  }
  // Signing in again writes a sound profile over the broken one.
  auto session = auth::login_desktop(db(), *state_.vault, cloud_.base_url(), kManagerEmail, kManagerPassword, true);
  ASSERT_TRUE(session) << session.error().code << " " << session.error().message;
  auto unlocked = auth::unlock_desktop(db(), *state_.vault, kManagerPassword);
  ASSERT_TRUE(unlocked) << unlocked.error().code << " " << unlocked.error().message;
  EXPECT_EQ(unlocked->user.email, kManagerEmail);
}

}  // namespace
}  // namespace korvane::testing
