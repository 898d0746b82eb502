// kill -9 while the outbox is being replayed: 200 queued changes of every
// kind, a driver process that opens the store and runs sync_desktop_outbox
// against the fake cloud, killed over and over at random points (during
// start-up, during the token refresh, between a request reaching the cloud
// and the row leaving the outbox), then left to finish. Nothing may be
// lost: every change reaches the cloud, which holds each exactly once, and
// the outbox ends empty.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth/login_desktop.h"
#include "auth/session_vault.h"
#include "common/uuid.h"
#include "crash_driver.h"
#include "support/api_base.h"
#include "database/device_link.h"
#include "database/open_database.h"
#include "database/outbox_queue.h"
#include "platform/linux/secret_service_vault.h"
#include "support/child_process.h"
#include "support/fake_cloud/fake_cloud.h"
#include "support/fake_cloud/replay_routes.h"
#include "support/legacy_store_fixture.h"
#include "support/test_session.h"

namespace korvane::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr int kRows = 200;
constexpr int kKills = 20;
// A kill comes once this many more requests (the refresh included) have
// reached the cloud, plus a short random pause: 0 kills during start-up.
constexpr int kMostRequestsBeforeKill = 10;
constexpr int kMostPauseMicros = 3000;

// One queued change and the reference the cloud knows it by.
struct QueuedChange {
  std::string operation_id;
  std::string operation_type;
  std::string reference;
  json payload;
  std::string path;  // where the replay sends it
};

// Two digits, zero-padded.
std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Payloads as the submitting commands queue them; a mix of both outlets'
// orders, reservations, stock movements, attendance records and asset moves,
// all carrying a client reference. Each asset's moves alternate check-out
// and check-in in queue order, as a register would record them.
QueuedChange make_change(int i) {
  QueuedChange change{common::new_uuid_v4().value(), "", "DESKTOP-" + common::new_uuid_v4().value(), {}, ""};
  const int round = i / 6;
  switch (i % 6) {
    case 0:
    case 1: {
      const std::string outlet = i % 6 == 0 ? "RESTAURANT" : "BAR";
      change.operation_type = "POS_ORDER_CREATE";
      change.payload = {{"outlet", outlet},
                        {"order",
                         {{"action", "SEND"},
                          {"clientReference", change.reference},
                          {"covers", 1 + i % 5},
                          {"items", json::array({{{"menuItemId", "item-" + std::to_string(i % 9)}, {"quantity", 2}}})},
                          {"orderType", "DINE_IN"},
                          {"tableId", "T" + std::to_string(i % 12)}}}};
      change.path = "/api/v1/pos/" + outlet + "/orders";
      break;
    }
    case 2:
      change.operation_type = "RESERVATION_CREATE";
      change.payload = {{"adults", 2},
                        {"arrivalDate", "2026-12-20"},
                        {"clientReference", change.reference},
                        {"departureDate", "2026-12-22"},
                        {"guest", {{"firstName", "Guest"}, {"lastName", std::to_string(i)}}},
                        {"rooms", json::array({{{"adults", 2}, {"nightlyRate", 120.0}, {"roomId", "room-101"}}})}};
      change.path = "/api/v1/reservations/desktop";
      break;
    case 3:
      change.operation_type = "INVENTORY_MOVEMENT";
      change.payload = {{"clientReference", change.reference},
                        {"movementType", "WASTAGE"},
                        {"productId", "prod-" + std::to_string(i % 7)},
                        {"quantity", 1 + i % 3},
                        {"storeId", "store-1"}};
      change.path = "/api/v1/inventory/movements";
      break;
    case 4: {
      // One record per employee and day.
      const std::string day = "2027-02-" + two_digits(1 + round % 28);
      change.operation_type = "ATTENDANCE_RECORD";
      change.payload = {{"clientReference", change.reference},
                        {"clockInAt", day + "T07:55:00.000Z"},
                        {"employeeId", "emp-" + std::to_string(1 + round / 28)},
                        {"status", "PRESENT"},
                        {"workDate", day}};
      change.path = "/api/v1/staff/attendance";
      break;
    }
    default: {
      const bool out = (round / 10) % 2 == 0;
      change.operation_type = out ? "ASSET_CHECK_OUT" : "ASSET_CHECK_IN";
      change.payload = {{"clientReference", change.reference}, {"qrCode", "ASSET-00" + two_digits(1 + round % 10)}};
      if (out) change.payload["purpose"] = "REPAIR";
      change.path = out ? "/api/v1/assets/check-out" : "/api/v1/assets/check-in";
      break;
    }
  }
  return change;
}

// How many requests carrying each client reference reached the cloud.
std::map<std::string, int> deliveries(const FakeCloud& cloud) {
  std::map<std::string, int> count;
  for (const RecordedRequest& request : cloud.requests()) {
    const auto body = json::parse(request.body, nullptr, false);
    if (!body.is_object()) continue;
    const auto reference = body.find("clientReference");
    if (reference != body.end() && reference->is_string()) ++count[reference->get<std::string>()];
  }
  return count;
}

// The value of cookie `name` set by a reply.
std::string set_cookie(const httplib::Result& reply, std::string_view name) {
  const auto [first, last] = reply->headers.equal_range("Set-Cookie");
  for (auto it = first; it != last; ++it) {
    const std::string& header = it->second;
    if (header.starts_with(std::string(name) + "=")) {
      return header.substr(name.size() + 1, header.find(';') - name.size() - 1);
    }
  }
  return {};
}

class CrashDuringSync : public ::testing::Test {
 protected:
  void SetUp() override {
    KORVANE_REQUIRE_TEST_SESSION(in_crash_test_session(), "the private Secret Service");
    ASSERT_TRUE(cloud_.start());
    testing::serve_as_workstation_cloud(cloud_.base_url());
    auth::set_cached_access_token(std::nullopt);
    // Sign in and queue the work as the app would, then close the store so
    // only the driver has it open.
    auto opened = database::open_database(store(), vault_);
    ASSERT_TRUE(opened) << opened.error();
    std::unique_ptr<database::Database> db = std::move(*opened);
    device_id_ = database::read_device_id(*db).value();
    auto session = auth::login_desktop(*db, vault_, cloud_.base_url(), kManagerEmail, kManagerPassword, true);
    ASSERT_TRUE(session) << session.error().code << " " << session.error().message;
    for (int i = 0; i < kRows; ++i) {
      QueuedChange change = make_change(i);
      const std::string aggregate = change.operation_type == "POS_ORDER_CREATE" ? "POS_ORDER" : change.operation_type;
      const database::NewOutboxOperation operation{change.operation_id, kSamplePropertyId, kManagerId, aggregate,
                                                   change.reference,    change.operation_type, change.payload};
      auto queued = database::enqueue_operation(*db, operation);
      ASSERT_TRUE(queued) << queued.error();
      changes_.push_back(std::move(change));
    }
    auth::set_cached_access_token(std::nullopt);
  }

  void TearDown() override {
    auth::set_cached_access_token(std::nullopt);
    cloud::reset_workstation_clouds_for_testing();
    cloud_.stop();
  }

  [[nodiscard]] std::filesystem::path store() const { return folder_.path() / "vardeliqo-desktop.sqlite3"; }

  // The cloud rotates the refresh token on every refresh; a driver killed
  // after the cloud rotated it but before the vault held the new one leaves
  // a spent token behind, and the next run turns each row it reaches into a
  // conflict with the refusal's code until the user signs in again. Each run
  // therefore starts from a fresh sign-in's refresh token, as after the user
  // signed in again: this test is about the outbox, not the session.
  void renew_session() {
    httplib::Client client("127.0.0.1", cloud_.port());
    const auto reply = client.Post("/api/v1/auth/login",
                                   json{{"email", kManagerEmail}, {"password", kManagerPassword}}.dump(),
                                   "application/json");
    ASSERT_TRUE(reply && reply->status == 200);
    const std::string refresh = set_cookie(reply, "vardeliqo_refresh");
    access_token_ = set_cookie(reply, "vardeliqo_access");
    ASSERT_FALSE(refresh.empty());
    auto saved = auth::save_session_secret(vault_, device_id_, refresh);
    ASSERT_TRUE(saved) << saved.error().message;
  }

  // After each kill: every row still queued is PENDING (a kill is never a
  // refusal), and every change is either still queued or has reached the
  // cloud.
  void expect_nothing_lost(int kill) {
    TestConnection db = connect(store());
    EXPECT_EQ(query_text(db.get(), "PRAGMA integrity_check"), "ok") << "after kill " << kill;
    EXPECT_EQ(query_int(db.get(), "SELECT COUNT(*) FROM sync_conflicts"), 0) << "after kill " << kill;
    EXPECT_EQ(query_int(db.get(), "SELECT COUNT(*) FROM sync_outbox WHERE status <> 'PENDING'"), 0)
        << "after kill " << kill;
    std::set<std::string> queued;
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), "SELECT operation_id FROM sync_outbox", -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW) queued.insert(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    const auto delivered = deliveries(cloud_);
    for (const QueuedChange& change : changes_) {
      EXPECT_TRUE(queued.contains(change.operation_id) || delivered.contains(change.reference))
          << "after kill " << kill << ": " << change.operation_type << " " << change.reference
          << " left the outbox without reaching the cloud";
    }
  }

  [[nodiscard]] long long rows_left() {
    TestConnection db = connect(store());
    return query_int(db.get(), "SELECT COUNT(*) FROM sync_outbox");
  }

  TempFolder folder_;
  FakeCloud cloud_;
  platform::SecretServiceVault vault_;
  std::string device_id_;
  std::vector<QueuedChange> changes_;
  std::string access_token_;
};

TEST_F(CrashDuringSync, KilledReplaysLoseNothingAndTheCloudAppliesEachChangeOnce) {
  std::mt19937 random = seeded_random(4102);
  std::uniform_int_distribution<int> requests_before_kill(0, kMostRequestsBeforeKill);
  std::uniform_int_distribution<int> pause_micros(0, kMostPauseMicros);

  for (int kill = 0; kill < kKills; ++kill) {
    renew_session();
    ASSERT_FALSE(HasFatalFailure());
    const std::size_t logged = cloud_.requests().size();
    const int wait_for = requests_before_kill(random);
    const auto pause = std::chrono::microseconds(pause_micros(random));

    ChildProcess driver(sync_driver(), {"sync", store().string(), cloud_.base_url()}, driver_environment());
    ASSERT_TRUE(driver.started());
    std::optional<int> finished;
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (cloud_.requests().size() < logged + static_cast<std::size_t>(wait_for) &&
           std::chrono::steady_clock::now() < give_up) {
      if ((finished = driver.wait_for_exit(0ms))) break;
      std::this_thread::sleep_for(500us);
    }
    if (!finished) {
      std::this_thread::sleep_for(pause);
      driver.send_signal(SIGKILL);
      finished = driver.wait_for_exit(30s);
    }
    const std::size_t reached = cloud_.requests().size() - logged;
    std::printf("[ sync crash ] kill %2d after %2d request(s) + %4lld us: %s, %zu request(s) reached the cloud, "
                "%lld row(s) left\n",
                kill, wait_for, static_cast<long long>(pause.count()),
                finished ? "it had already ended" : "killed", reached, rows_left());
    if (finished) {
      EXPECT_EQ(*finished, 0) << driver.standard_error();
    }
    expect_nothing_lost(kill);
    ASSERT_FALSE(HasFailure());
  }

  // The run that is let finish.
  renew_session();
  {
    ChildProcess driver(sync_driver(), {"sync", store().string(), cloud_.base_url()}, driver_environment());
    ASSERT_EQ(driver.wait_for_exit(120s), 0) << driver.standard_error();
  }
  TestConnection db = connect(store());
  EXPECT_EQ(query_int(db.get(), "SELECT COUNT(*) FROM sync_outbox"), 0);
  EXPECT_EQ(query_int(db.get(), "SELECT COUNT(*) FROM sync_conflicts"), 0);
  EXPECT_TRUE(query_text(db.get(), "SELECT last_successful_sync_at FROM sync_state WHERE id = 1"));

  // Every change reached the cloud at least once, and only with its own body.
  const auto delivered = deliveries(cloud_);
  int repeats = 0;
  for (const QueuedChange& change : changes_) {
    const auto found = delivered.find(change.reference);
    ASSERT_NE(found, delivered.end()) << change.operation_type << " " << change.reference << " never reached the cloud";
    repeats += found->second - 1;
  }
  std::printf("[ sync crash ] %d change(s) were sent more than once (a kill between the cloud's answer and the "
              "local delete)\n",
              repeats);
  for (const RecordedRequest& request : cloud_.requests()) {
    const auto body = json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("clientReference")) continue;
    const auto it = std::find_if(changes_.begin(), changes_.end(),
                                 [&](const QueuedChange& change) { return change.reference == body["clientReference"]; });
    ASSERT_NE(it, changes_.end());
    EXPECT_EQ(request.path, it->path);
    EXPECT_EQ(body, it->operation_type == "POS_ORDER_CREATE" ? it->payload["order"] : it->payload);
  }

  // The cloud holds every change: sent once more, an order is refused as
  // already created and every other change answers what it made the first
  // time (201 would mean it had never been applied).
  renew_session();
  httplib::Client client("127.0.0.1", cloud_.port());
  const httplib::Headers cookie{{"Cookie", "vardeliqo_access=" + access_token_}};
  for (const QueuedChange& change : changes_) {
    const json body = change.operation_type == "POS_ORDER_CREATE" ? change.payload["order"] : change.payload;
    const auto reply = client.Post(change.path, cookie, body.dump(), "application/json");
    ASSERT_TRUE(reply);
    if (change.operation_type == "POS_ORDER_CREATE") {
      EXPECT_EQ(reply->status, 409) << change.reference;
      EXPECT_EQ(json::parse(reply->body, nullptr, false).value("code", ""), kPosOrderAlreadyCreated);
    } else {
      EXPECT_EQ(reply->status, 200) << change.operation_type << " " << change.reference;
    }
  }
}

}  // namespace
}  // namespace korvane::testing
