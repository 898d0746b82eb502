// kill -9 while an order is being submitted: the driver process queues the
// order, then dies while its request waits at the cloud (the cloud then
// creates the order) or while the session refresh before it waits (the
// order never left). Either way the row is still PENDING for the next run,
// and the cloud ends with exactly one order.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "auth/login_desktop.h"
#include "auth/session_vault.h"
#include "common/uuid.h"
#include "crash_driver.h"
#include "database/open_database.h"
#include "database/outbox_queue.h"
#include "platform/linux/secret_service_vault.h"
#include "support/api_base.h"
#include "support/child_process.h"
#include "support/fake_cloud/fake_cloud.h"
#include "support/fake_cloud/hotel_model.h"
#include "support/legacy_store_fixture.h"
#include "support/test_session.h"
#include "sync/outbox_sync.h"

namespace korvane::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

std::filesystem::path pos_driver() { return KORVANE_POS_DRIVER; }

class KillDuringSubmit : public ::testing::Test {
 protected:
  void SetUp() override {
    KORVANE_REQUIRE_TEST_SESSION(in_crash_test_session(), "the private Secret Service");
    ASSERT_TRUE(cloud_.start());
    testing::serve_as_workstation_cloud(cloud_.base_url());
    sign_in_and_close();
  }

  void TearDown() override {
    auth::set_cached_access_token(std::nullopt);
    cloud::reset_workstation_clouds_for_testing();
    cloud_.stop();
  }

  [[nodiscard]] std::filesystem::path store() const { return folder_.path() / "vardeliqo-desktop.sqlite3"; }

  // Signs in as the app would, then closes the store so the driver has it
  // alone; the driver starts without an access token, as after a start.
  void sign_in_and_close() {
    auth::set_cached_access_token(std::nullopt);
    auto opened = database::open_database(store(), vault_);
    ASSERT_TRUE(opened) << opened.error();
    auto session = auth::login_desktop(**opened, vault_, cloud_.base_url(), kManagerEmail,
                                       kManagerPassword, true);
    ASSERT_TRUE(session) << session.error().code << " " << session.error().message;
    auth::set_cached_access_token(std::nullopt);
  }

  std::size_t orders_at_cloud(const std::string& reference) {
    std::size_t count = 0;
    cloud_.with_hotel([&](HotelModel& hotel) {
      for (const PosOrder& order : hotel.orders) count += order.client_reference == reference ? 1 : 0;
    });
    return count;
  }

  TempFolder folder_;
  FakeCloud cloud_;
  platform::SecretServiceVault vault_;
};

TEST_F(KillDuringSubmit, TheRowStaysForTheNextRunAndTheCloudHoldsOneOrder) {
  struct KillPoint {
    const char* label;
    std::string held_path;     // where the driver's request waits when it is killed
    std::size_t orders_after;  // orders at the cloud once the held request goes on
  };
  const std::vector<KillPoint> points = {
      {"order at the cloud", api_path("pos/BAR/orders"), 1},
      {"refresh before the order", api_path("auth/refresh"), 0},
  };
  for (const KillPoint& point : points) {
    SCOPED_TRACE(point.label);
    const std::string reference = "DESKTOP-" + common::new_uuid_v4().value();
    const json order = {{"clientReference", reference},
                        {"orderType", "TAKEAWAY"},
                        {"action", "SEND"},
                        {"items", json::array({{{"menuItemId", "espresso"}, {"quantity", 1}}})}};
    cloud_.hold("POST", point.held_path);
    ChildProcess driver(pos_driver(), {store().string(), cloud_.base_url(), order.dump()}, driver_environment());
    ASSERT_TRUE(driver.started());
    ASSERT_TRUE(cloud_.wait_for_held("POST", point.held_path, 1, 60s)) << driver.standard_error();
    driver.send_signal(SIGKILL);
    ASSERT_TRUE(driver.wait_for_exit(30s) || driver.signalled());
    cloud_.release("POST", point.held_path);  // the cloud finishes what reached it

    {
      TestConnection db = connect(store());
      EXPECT_EQ(query_int(db.get(), "SELECT COUNT(*) FROM sync_outbox WHERE status = 'PENDING' AND aggregate_id = '" +
                                        reference + "'"),
                1);
    }
    // The cloud's own work is done once the released request's order shows.
    for (int i = 0; i < 200 && orders_at_cloud(reference) != point.orders_after; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(orders_at_cloud(reference), point.orders_after);

    // The next start: sign in again (a killed refresh may have spent the
    // stored token) and run the replay.
    {
      auto opened = database::open_database(store(), vault_);
      ASSERT_TRUE(opened) << opened.error();
      auth::set_cached_access_token(std::nullopt);
      auto login = auth::login_desktop(**opened, vault_, cloud_.base_url(), kManagerEmail,
                                       kManagerPassword, true);
      ASSERT_TRUE(login);
      auto run = sync::sync_desktop_outbox(**opened, vault_, api_base(cloud_.base_url()));
      ASSERT_TRUE(run) << run.error().code << " " << run.error().message;
      EXPECT_TRUE(run->empty());
    }
    TestConnection db = connect(store());
    EXPECT_EQ(query_int(db.get(), "SELECT COUNT(*) FROM sync_conflicts"), 0);
    EXPECT_EQ(orders_at_cloud(reference), 1u);
  }
}

}  // namespace
}  // namespace korvane::testing
