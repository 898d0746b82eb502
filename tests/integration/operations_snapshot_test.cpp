// Operational area snapshots against the fake cloud: which requests each set
// of permissions makes, what lands in the data, and when the stored copy is
// served instead.
#include <nlohmann/json.hpp>

#include "common/json_reader.h"
#include "database/snapshot_cache.h"
#include "operations/operational_snapshot.h"
#include "operations_fixture.h"

namespace korvane::operations {
namespace {

using nlohmann::json;

// The tests load one operational area through load_operational_snapshot and compare the requests
// made, the data returned and the row left in the local store. OperationalSnapshot scripts the
// default replies, and a subclass puts its own ahead of them through before_defaults.
// SnapshotRequests runs a table of live loads; the later tests mostly make a live load to fill the
// store, then a second load that must be served from it or end in an error. Together they fix the
// order of the checks: a signed-in user, then the permission, then the address, and the stored
// copy only when the cloud cannot be reached.
const json kRooms = json::array({{{"id", "room-101"}, {"number", "101"}, {"currentStatus", "AVAILABLE"}}});
const json kReservations = json::array({{{"id", "res-1"}, {"confirmationCode", "HV-1"}}});
const json kStays = json::array({{{"id", "stay-1"}, {"stayNumber", "S-1"}}});
const json kCash = json::array({{{"id", "pm-cash"}, {"name", "Cash"}, {"type", "CASH"}}});
// Differs from kCash on purpose: stays/payment-methods and the front desk bootstrap answer with
// cash, the fallback sources with card, so the loaded data shows which source was used.
const json kCard = json::array({{{"id", "pm-card"}, {"name", "Card"}, {"type", "CARD"}}});

// The carried text as a value; a text that does not read back fails the test.
json value_of(const common::CheckedJson& data) {
  // A function that returns a value cannot use ASSERT, so a failed read is recorded by EXPECT and
  // a null value goes back, which the caller can still compare.
  auto value = common::read_json(data.text());
  EXPECT_TRUE(value) << data.text();
  return value ? *value : json();
}

class OperationalSnapshot : public testing::OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be checked again here
    // before anything is scripted.
    if (IsSkipped()) return;
    // Must come before the answers below: for one route, the reply scripted first is the one
    // served first.
    before_defaults();
    answer("GET", "rooms", 200, kRooms);
    answer("GET", "reservations", 200, kReservations);
    answer("GET", "stays", 200, kStays);
    answer("GET", "stays/payment-methods", 200, kCash);
    // Only this reply carries guests, so their presence in the data means that the bootstrap was
    // used rather than the separate routes.
    answer("GET", "stays/front-desk-bootstrap", 200,
           {{"rooms", kRooms},
            {"reservations", kReservations},
            {"stays", kStays},
            {"paymentMethods", kCash},
            {"guests", json::array({{{"id", "guest-1"}}})}});
    answer("GET", "assets", 200, {{"items", json::array()}, {"total", 0}});
    answer("GET", "assets/summary", 200, {{"totalAssets", 0}});
    answer("GET", "assets/departments", 200, json::array({{{"id", "d1"}, {"name", "Kitchen"}}}));
    answer("GET", "inventory/bootstrap", 200, {{"lowStock", 2}});
  }

  // Scripts that must answer before the defaults below.
  virtual void before_defaults() {}

  // On failure the test is marked failed and an empty envelope is returned, so the caller's
  // comparisons run without reading a value that is not there.
  SnapshotEnvelope load_ok(OperationalArea area) {
    auto loaded = load_operational_snapshot(cloud(), area);
    EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().code + " " + loaded.error().message);
    return loaded ? *loaded : SnapshotEnvelope{};
  }

  std::optional<database::LocalSnapshot> stored(std::string_view area) {
    // The result has two levels: the outer one fails when the store cannot be read, the inner one
    // is empty when no row exists for this property and area. Both come back as nullopt, but only
    // the first fails the test here.
    auto found = database::load_snapshot(db(), testing::kSamplePropertyId, "OPERATIONAL_AREA", area);
    EXPECT_TRUE(found);
    return found ? *found : std::nullopt;
  }
};

// One row of the table: the permissions granted, the replies scripted ahead of the defaults, and
// the exact requests and data expected. The same data is expected in the envelope and in the
// stored row.
struct RequestCase {
  const char* label;
  OperationalArea area;
  std::vector<std::string> permissions;
  // A plain function pointer, so a script can be a lambda only if it captures nothing; nullptr
  // leaves just the default replies.
  void (*script)(testing::OperationsTest&);
  std::vector<std::string> requests;
  json data;
};

void test_answer(testing::OperationsTest& test, std::string_view relative, const json& body) {
  test.answer("GET", relative, 200, body);
}

// A 403 here moves the loader on to the next source the user may read: the restaurant bootstrap
// with pos.view, otherwise the settings with settings.manage, otherwise an empty list.
void payment_methods_refused(testing::OperationsTest& test) {
  test.refuse("GET", "stays/payment-methods", 403, "FORBIDDEN", "Not allowed.");
}

class SnapshotRequests : public OperationalSnapshot, public ::testing::WithParamInterface<RequestCase> {
 protected:
  void before_defaults() override {
    if (GetParam().script != nullptr) GetParam().script(*this);
  }
};

TEST_P(SnapshotRequests, FollowThePermissions) {
  const RequestCase& c = GetParam();
  grant(c.permissions);
  // Leaves only the load's own requests in the log for the comparison below, which checks their
  // order as well as their number.
  cloud_.clear_log();
  const SnapshotEnvelope envelope = load_ok(c.area);
  EXPECT_EQ(data_requests(), c.requests);
  EXPECT_EQ(value_of(envelope.data), c.data);
  EXPECT_EQ(envelope.source, SnapshotSource::Cloud);
  const auto row = stored(area_name(c.area));
  // A live load also writes the store. The row must exist before it is read below, hence ASSERT.
  ASSERT_TRUE(row);
  EXPECT_EQ(row->data, c.data);
  // The envelope of a live load carries the time saved with the row, so a later cached load can
  // report the same one.
  EXPECT_EQ(envelope.cached_at, row->cached_at);
  EXPECT_FALSE(envelope.cached_at.empty());
}

// Tests are named by position because the labels hold spaces and punctuation that a test name may
// not contain: the first row is case0 and "inventory" is case11. A row inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    PermissionSets, SnapshotRequests,
    ::testing::Values(
        RequestCase{"whole front desk: one bootstrap request",
                    OperationalArea::FrontDesk,
                    {"rooms.view", "reservations.view", "stays.view"},
                    nullptr,
                    {"GET stays/front-desk-bootstrap"},
                    {{"rooms", kRooms},
                     {"reservations", kReservations},
                     {"stays", kStays},
                     {"paymentMethods", kCash},
                     {"guests", json::array({{{"id", "guest-1"}}})}}},
        // The bootstrap is the area data as received: the page refuses what it cannot use.
        RequestCase{"bootstrap payment methods not a list",
                    OperationalArea::FrontDesk,
                    {"stays.view", "reservations.view", "rooms.view"},
                    [](testing::OperationsTest& test) {
                      // The null list triggers no fallback, and the absent reservations and stays
                      // are not fetched separately, so one request remains. The permissions are
                      // also listed in another order than in the row above, which must not matter.
                      test_answer(test, "stays/front-desk-bootstrap", {{"rooms", kRooms}, {"paymentMethods", nullptr}});
                    },
                    {"GET stays/front-desk-bootstrap"},
                    {{"rooms", kRooms}, {"paymentMethods", nullptr}}},
        RequestCase{"rooms and stays",
                    OperationalArea::FrontDesk,
                    {"rooms.view", "stays.view"},
                    nullptr,
                    {"GET rooms", "GET stays", "GET stays/payment-methods"},
                    {{"rooms", kRooms}, {"stays", kStays}, {"paymentMethods", kCash}}},
        RequestCase{
            "payment methods from the restaurant, not the settings",
            OperationalArea::FrontDesk,
            {"rooms.view", "payments.receive", "pos.view", "settings.manage"},
            [](testing::OperationsTest& test) {
              // payments.receive is enough to ask for payment methods without stays.view. After
              // the 403 both fallbacks are permitted, but the restaurant is asked first and its
              // answer ends the search. Only its paymentMethods member is kept; the menu is
              // dropped.
              payment_methods_refused(test);
              test_answer(test, "pos/RESTAURANT/bootstrap", {{"paymentMethods", kCard}, {"menu", json::array()}});
            },
            {"GET rooms", "GET stays/payment-methods", "GET pos/RESTAURANT/bootstrap"},
            {{"rooms", kRooms}, {"paymentMethods", kCard}}},
        RequestCase{"restaurant bootstrap without payment methods",
                    OperationalArea::FrontDesk,
                    {"stays.view", "pos.view"},
                    [](testing::OperationsTest& test) {
                      payment_methods_refused(test);
                      // A missing paymentMethods member becomes an empty list, unlike a member
                      // that is present but null, which is kept as null in a later row.
                      test_answer(test, "pos/RESTAURANT/bootstrap", {{"menu", json::array()}});
                    },
                    {"GET stays", "GET stays/payment-methods", "GET pos/RESTAURANT/bootstrap"},
                    {{"stays", kStays}, {"paymentMethods", json::array()}}},
        RequestCase{"payment methods from the settings",
                    OperationalArea::FrontDesk,
                    {"reservations.view", "payments.receive", "settings.manage"},
                    [](testing::OperationsTest& test) {
                      payment_methods_refused(test);
                      // Without pos.view the restaurant is passed over. The settings route answers
                      // with the list itself, so the whole body becomes paymentMethods.
                      test_answer(test, "settings/payment-methods", kCard);
                    },
                    {"GET reservations", "GET stays/payment-methods", "GET settings/payment-methods"},
                    {{"reservations", kReservations}, {"paymentMethods", kCard}}},
        RequestCase{"no fallback permission",
                    OperationalArea::FrontDesk,
                    {"reservations.view", "payments.receive"},
                    &payment_methods_refused,
                    {"GET reservations", "GET stays/payment-methods"},
                    {{"reservations", kReservations}, {"paymentMethods", json::array()}}},
        // An answer is the answer, whatever its type: no other source is asked.
        RequestCase{"payment methods answered with an object",
                    OperationalArea::FrontDesk,
                    {"rooms.view", "stays.view", "settings.manage"},
                    [](testing::OperationsTest& test) {
                      test_answer(test, "stays/payment-methods", {{"items", kCash}});
                      // The settings would answer with the card if asked, so a wrong fallback
                      // would show both in the requests and in the data.
                      test_answer(test, "settings/payment-methods", kCard);
                    },
                    {"GET rooms", "GET stays", "GET stays/payment-methods"},
                    {{"rooms", kRooms}, {"stays", kStays}, {"paymentMethods", {{"items", kCash}}}}},
        RequestCase{"restaurant payment methods null",
                    OperationalArea::FrontDesk,
                    {"rooms.view", "payments.receive", "pos.view"},
                    [](testing::OperationsTest& test) {
                      payment_methods_refused(test);
                      // The member exists, so its null is carried into the data instead of being
                      // replaced by an empty list.
                      test_answer(test, "pos/RESTAURANT/bootstrap", {{"paymentMethods", nullptr}});
                    },
                    {"GET rooms", "GET stays/payment-methods", "GET pos/RESTAURANT/bootstrap"},
                    {{"rooms", kRooms}, {"paymentMethods", nullptr}}},
        // A housekeeper neither sees stays nor takes payments: nothing is asked for them.
        RequestCase{"rooms only",
                    OperationalArea::FrontDesk,
                    {"rooms.view", "pos.view", "settings.manage"},
                    nullptr,
                    {"GET rooms"},
                    {{"rooms", kRooms}, {"paymentMethods", json::array()}}},
        RequestCase{"assets",
                    OperationalArea::Assets,
                    {"assets.view"},
                    nullptr,
                    {"GET assets", "GET assets/summary", "GET assets/departments"},
                    {{"assets", {{"items", json::array()}, {"total", 0}}},
                     {"summary", {{"totalAssets", 0}}},
                     {"departments", json::array({{{"id", "d1"}, {"name", "Kitchen"}}})}}},
        RequestCase{"inventory",
                    OperationalArea::Inventory,
                    {"inventory.view"},
                    nullptr,
                    {"GET inventory/bootstrap"},
                    {{"bootstrap", {{"lowStock", 2}}}}}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(OperationalSnapshot, UnreachableCloudServesTheStoredCopy) {
  grant({"assets.view"});
  const SnapshotEnvelope live = load_ok(OperationalArea::Assets);

  auto cached = load_operational_snapshot(offline(), OperationalArea::Assets);
  ASSERT_TRUE(cached) << cached.error().code;
  EXPECT_EQ(cached->source, SnapshotSource::Cache);
  EXPECT_EQ(cached->data, live.data);
  // Serving the copy does not restamp it: the time stays that of the live load.
  EXPECT_EQ(cached->cached_at, live.cached_at);
}

// The second assets request: first answered, then the cloud is gone, then
// it refuses.
class SnapshotSecondRequest : public OperationalSnapshot {
 protected:
  // The three replies are used up in this order, one for each load. The first is answer_once
  // because a plain answer keeps replying, as the assets route does through all three loads, and
  // would hide the two that follow.
  void before_defaults() override {
    answer_once("GET", "assets/summary", 200, {{"totalAssets", 0}});
    cloud_.close_connection("GET", testing::api_path("assets/summary"));
    refuse("GET", "assets/summary", 409, "ASSET_REGISTER_LOCKED", "The register is being audited.");
  }
};

TEST_F(SnapshotSecondRequest, UnreachableServesTheCopyButARefusalIsReturned) {
  grant({"assets.view"});
  const SnapshotEnvelope live = load_ok(OperationalArea::Assets);

  cloud_.clear_log();
  auto midway = load_operational_snapshot(cloud(), OperationalArea::Assets);
  ASSERT_TRUE(midway) << midway.error().code;
  EXPECT_EQ(midway->source, SnapshotSource::Cache);
  EXPECT_EQ(midway->data, live.data);
  // The load stops at the request that failed, so assets/departments is not asked for. The whole
  // stored copy is served, not the fresh assets list mixed with old parts.
  EXPECT_EQ(data_requests(), (std::vector<std::string>{"GET assets", "GET assets/summary"}));

  auto refused = load_operational_snapshot(cloud(), OperationalArea::Assets);
  // A 409 is an answer from a reachable cloud, so its code and message are returned although a
  // stored copy exists.
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (auth::DesktopAuthError{"ASSET_REGISTER_LOCKED", "The register is being audited."}));
}

TEST_F(OperationalSnapshot, NoStoredCopyOffline) {
  // This permission opens the attendance area, so the load gets past the permission check and
  // fails on the empty store instead.
  grant({"staff.view"});
  auto empty = load_operational_snapshot(offline(), OperationalArea::Attendance);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), (auth::DesktopAuthError{"DESKTOP_OPERATIONAL_CACHE_EMPTY",
                                                   "Connect once to prepare this workspace for offline use."}));
}

TEST_F(OperationalSnapshot, NoPermissionIsRefusedEvenWithAStoredCopy) {
  grant({"inventory.view"});
  (void)load_ok(OperationalArea::Inventory);
  // The new grant replaces the earlier set, so inventory.view is gone while the stored inventory
  // row remains.
  grant({"rooms.view"});
  cloud_.clear_log();
  // The same refusal is expected offline, online and with an unusable address, which shows that
  // the permission is checked before the address, the cloud and the store.
  for (const auto& where : {offline(), cloud(), at("not a url")}) {
    auto refused = load_operational_snapshot(where, OperationalArea::Inventory);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), (auth::DesktopAuthError{"DESKTOP_PERMISSION_DENIED",
                                                       "This account cannot view that operational workspace."}));
  }
  EXPECT_TRUE(data_requests().empty());
}

TEST_F(OperationalSnapshot, CachedFrontDeskShowsOnlyWhatTheUserMaySee) {
  grant({"rooms.view", "reservations.view", "stays.view"});
  (void)load_ok(OperationalArea::FrontDesk);  // the manager's copy, guests included

  grant({"rooms.view"});
  auto cached = load_operational_snapshot(offline(), OperationalArea::FrontDesk);
  ASSERT_TRUE(cached) << cached.error().code;
  EXPECT_EQ(cached->source, SnapshotSource::Cache);
  // Guests, reservations and stays are filtered out of the stored copy. The payment methods stay
  // as stored, whereas a live load with rooms.view alone gives an empty list.
  EXPECT_EQ(value_of(cached->data), (json{{"rooms", kRooms}, {"paymentMethods", kCash}}));
}

TEST_F(OperationalSnapshot, SnapshotsOfPropertiesAndAreasStayApart) {
  grant({"inventory.view", "assets.view"});
  (void)load_ok(OperationalArea::Inventory);
  // The user may view assets, so the only thing lacking is a row for that area; the inventory row
  // just stored must not be served for it.
  auto assets = load_operational_snapshot(offline(), OperationalArea::Assets);
  ASSERT_FALSE(assets);
  EXPECT_EQ(assets.error().code, "DESKTOP_OPERATIONAL_CACHE_EMPTY");

  auto other = profile();
  // Only the property changes; the permissions are kept in the copied profile. The inventory row
  // of the first property must therefore be missed by its key, not refused.
  other->property_id = testing::kOtherPropertyId;
  ASSERT_TRUE(database::save_session_profile(db(), *other));
  auto elsewhere = load_operational_snapshot(offline(), OperationalArea::Inventory);
  ASSERT_FALSE(elsewhere);
  EXPECT_EQ(elsewhere.error().code, "DESKTOP_OPERATIONAL_CACHE_EMPTY");
}

TEST_F(OperationalSnapshot, NobodySignedIn) {
  ASSERT_TRUE(database::clear_session_profile(db()));
  // The plain HTTP address would give DESKTOP_API_INSECURE to a signed-in user with the
  // permission, so getting the sign-in error for it shows that the session is checked first.
  for (const auto& where : {cloud(), at("http://cloud.example/api/v1")}) {
    auto refused = load_operational_snapshot(where, OperationalArea::FrontDesk);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              (auth::DesktopAuthError{"DESKTOP_AUTH_REQUIRED", "Sign in before opening hotel operations."}));
  }
  EXPECT_TRUE(data_requests().empty());
}

// An address no request may use ends the load with its error; the stored
// copy is for an unreachable cloud only.
TEST_F(OperationalSnapshot, AnUnusableBaseAddressIsTheRequestsError) {
  // The permission and a stored inventory row are both in place, so neither a refusal nor an empty
  // store can account for the errors below.
  grant({"inventory.view"});
  (void)load_ok(OperationalArea::Inventory);
  // The first text is no address at all; the second is well formed but not HTTPS, so each gets its
  // own code.
  const std::pair<std::string_view, auth::DesktopAuthError> cases[] = {
      {"not a url", {"DESKTOP_API_INVALID", "The desktop cloud address is invalid."}},
      {"http://cloud.example/api/v1", {"DESKTOP_API_INSECURE", "The cloud connection must use HTTPS."}},
  };
  for (const auto& [address, error] : cases) {
    auto refused = load_operational_snapshot(at(address), OperationalArea::Inventory);
    ASSERT_FALSE(refused) << address;
    EXPECT_EQ(refused.error(), error) << address;
  }
}

}  // namespace
}  // namespace korvane::operations
