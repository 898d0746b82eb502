// A front-desk day on the fake cloud's hotel: what the desk reads, the
// actions it takes, and what the next read and the offline copy then show.
#include <nlohmann/json.hpp>

#include "operations/front_desk_actions.h"
#include "operations/front_desk_detail.h"
#include "operations/operational_mutation.h"
#include "operations/operational_snapshot.h"
#include "operations_fixture.h"
#include "support/fake_cloud/hotel_seed.h"
#include "support/fake_cloud/replay_routes.h"
#include "sync/outbox_sync.h"

namespace korvane::operations {
namespace {

using nlohmann::json;
namespace seeded = testing::seeded;

// The member of `list` whose "id" is `id`, or null.
json with_id(const json& list, std::string_view id) {
  for (const json& entry : list) {
    if (entry.value("id", "") == id) return entry;
  }
  // Indexing this null, as in `with_id(...)["status"]`, gives another null. A missing entry
  // therefore fails the comparison instead of stopping the test run.
  return nullptr;
}

// Tests act as the front-desk clerk. The helpers expect success and return parsed JSON; a step
// that should be refused calls the operation directly to see its error.
class FrontDeskDay : public testing::OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();  // the manager binds the workstation
    // A skip inside the base SetUp returns only from that function, so it has to be checked again
    // before signing in.
    if (IsSkipped()) return;
    sign_in(testing::kFrontDeskEmail, testing::kFrontDeskPassword);
  }

  // Insists on a live read: an answer from the offline copy fails the test. Each successful read
  // also renews that copy, which the offline steps later compare against.
  json front_desk() {
    auto loaded = load_operational_snapshot(cloud(), OperationalArea::FrontDesk);
    EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().code);
    if (!loaded) return json::object();
    EXPECT_EQ(loaded->source, SnapshotSource::Cloud);
    return json::parse(loaded->data.text());
  }

  json act(FrontDeskActionKind kind, std::string_view resource_id, json payload) {
    auto reply =
        submit_front_desk_action(cloud(), FrontDeskActionInput{kind, std::string(resource_id), std::move(payload)});
    EXPECT_TRUE(reply) << action_kind_name(kind) << ": "
                       << (reply ? "" : reply.error().code + " " + reply.error().message);
    // A refused action has already failed the expectation; the null returned here only lets the
    // test go on to its next check.
    return reply ? json::parse(reply->text()) : json();
  }

  json folio(std::string_view stay_id) {
    auto detail = load_front_desk_detail(cloud(), stay_id);
    EXPECT_TRUE(detail) << (detail ? "" : detail.error().code);
    return detail ? json::parse(detail->text()) : json();
  }
};

TEST_F(FrontDeskDay, CheckInPayCheckOutAndTheOfflineCopy) {
  json desk = front_desk();
  // The sign-ins reached the cloud before this read, but data_requests leaves out the auth routes,
  // so the first entry is the desk's own request.
  EXPECT_EQ(data_requests().front(), "GET stays/front-desk-bootstrap");
  EXPECT_EQ(with_id(desk["reservations"], seeded::kArrivalReservation)["status"], "CONFIRMED");
  EXPECT_EQ(with_id(desk["rooms"], seeded::kArrivalRoom)["currentStatus"], "RESERVED");
  ASSERT_FALSE(desk["paymentMethods"].empty());

  const json checked_in = act(FrontDeskActionKind::CheckIn, seeded::kArrivalReservation,
                              {{"reservationId", seeded::kArrivalReservation},
                               {"roomId", seeded::kArrivalRoom},
                               {"depositAmount", 5000},
                               {"paymentMethodId", seeded::kCash}});
  // The cloud chooses the stay's id, and each later step of the day is addressed with it.
  const std::string stay_id = checked_in["stay"].value("id", "");
  ASSERT_FALSE(stay_id.empty()) << checked_in.dump();

  // One check-in changes three records, so the stay, the reservation and the room are all read
  // again from the cloud.
  desk = front_desk();
  EXPECT_EQ(with_id(desk["stays"], stay_id)["status"], "IN_HOUSE");
  EXPECT_EQ(with_id(desk["reservations"], seeded::kArrivalReservation)["status"], "CHECKED_IN");
  EXPECT_EQ(with_id(desk["rooms"], seeded::kArrivalRoom)["currentStatus"], "OCCUPIED");

  // Leaving with money owed is the cloud's refusal, passed on as it is.
  auto owed = submit_front_desk_action(cloud(), {FrontDeskActionKind::CheckOut, stay_id, {{"stayId", stay_id}}});
  ASSERT_FALSE(owed);
  EXPECT_EQ(owed.error().code, "STAY_BALANCE_OUTSTANDING");

  const json before = folio(stay_id);
  // The balance is a decimal string and goes back unchanged as the payment's amount, so the
  // payment clears it exactly and no rounding can leave a remainder.
  const std::string balance = before["summary"]["balance"];
  EXPECT_NE(balance, "0.00");
  EXPECT_EQ(before["ownerHouseApprovers"], json::array());  // the desk may not use the house account
  (void)act(FrontDeskActionKind::RecordPayment, stay_id, {{"paymentMethodId", seeded::kCash}, {"amount", balance}});
  EXPECT_EQ(folio(stay_id)["summary"]["balance"], "0.00");

  (void)act(FrontDeskActionKind::CheckOut, stay_id, {{"stayId", stay_id}});
  desk = front_desk();
  // A room that has been left is not free at once; it waits as DIRTY.
  EXPECT_EQ(with_id(desk["rooms"], seeded::kArrivalRoom)["currentStatus"], "DIRTY");

  // Offline, the desk sees its last copy; a colleague who may only see rooms
  // sees the rooms of that copy and nothing about the guests.
  auto cached = load_operational_snapshot(offline(), OperationalArea::FrontDesk);
  ASSERT_TRUE(cached) << cached.error().code;
  EXPECT_EQ(cached->source, SnapshotSource::Cache);
  // The last live read came after the check-out, so the copy must equal `desk` in full, including
  // the dirty room.
  EXPECT_EQ(json::parse(cached->data.text()), desk);

  // This account has made no live read of its own. What it sees offline is the clerk's copy, cut
  // down to its own permissions at the time of reading.
  sign_in(testing::kRoomsOnlyEmail, testing::kRoomsOnlyPassword);
  auto rooms_only = load_operational_snapshot(offline(), OperationalArea::FrontDesk);
  ASSERT_TRUE(rooms_only) << rooms_only.error().code;
  const json visible = json::parse(rooms_only->data.text());
  EXPECT_EQ(with_id(visible["rooms"], seeded::kArrivalRoom)["currentStatus"], "DIRTY");
  // The guest-related lists must be absent altogether; an empty list would still fail here.
  EXPECT_FALSE(visible.contains("stays"));
  EXPECT_FALSE(visible.contains("reservations"));
  EXPECT_FALSE(visible.contains("guests"));
}

// The cloud takes a payment but answers after the client's time-out. The
// clerk is told it was not confirmed, and the folio read next (what the
// dialog reloads before its form may be sent again) already shows it.
TEST_F(FrontDeskDay, APaymentAnsweredLateIsNotConfirmedAndTheReloadedFolioShowsIt) {
  // Counts the payments in the cloud's own model and not through the client, so the number holds
  // whatever the client was told. A stay that is not found counts as 0.
  const auto payments_at_cloud = [&] {
    std::size_t count = 0;
    cloud_.with_hotel([&](testing::HotelModel& hotel) {
      for (const auto& stay : hotel.stays) {
        if (stay.id == seeded::kFolioStay) count = stay.payments.size();
      }
    });
    return count;
  };
  const std::size_t before = payments_at_cloud();
  EXPECT_EQ(folio(seeded::kFolioStay)["summary"]["balance"], "61500.00");

  cloud_.answer_late("POST", testing::api_path(std::string("stays/") + seeded::kFolioStay + "/payments"),
                     std::chrono::milliseconds(0));
  auto reply = submit_front_desk_action(
      cloud(), {FrontDeskActionKind::RecordPayment, seeded::kFolioStay, {{"amount", 1500}, {"paymentMethodId", seeded::kCash}}});
  // The held answer is let go before the assertion, which could otherwise leave the test with it
  // still waiting.
  cloud_.release_hangs();
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(),
            (auth::DesktopAuthError{"DESKTOP_FRONT_DESK_REQUIRES_CLOUD",
                                    "The cloud did not confirm this change. Check the guest folio before trying it again."}));

  // 61500.00 less the 1500 paid is 60000.00, so the payment counted although the client reported
  // it as not confirmed.
  EXPECT_EQ(folio(seeded::kFolioStay)["summary"]["balance"], "60000.00");
  // Exactly one more payment: it was not lost, and the client did not send it a second time after
  // the time-out.
  EXPECT_EQ(payments_at_cloud(), before + 1);
}

TEST_F(FrontDeskDay, AReservationBookedOfflineIsListedOnceAfterTheReplay) {
  // Counts by the guest's last name in a fresh live read, so a booking that is only queued on the
  // workstation does not show up.
  const auto listed_bookings = [&] {
    std::size_t found = 0;
    const json desk = front_desk();
    for (const json& reservation : desk["reservations"]) {
      if (reservation["primaryGuest"].value("lastName", "") == "Offline-Booking") ++found;
    }
    return found;
  };
  const json booking = {{"guest", {{"firstName", "Ada"}, {"lastName", "Offline-Booking"}}},
                        {"rooms", json::array({{{"roomId", seeded::kFreeRoom},
                                                {"adults", 1},
                                                {"children", 0},
                                                {"nightlyRate", 45000}}})},
                        {"arrivalDate", "2026-12-20"},
                        {"departureDate", "2026-12-22"},
                        {"adults", 1},
                        {"children", 0},
                        {"depositRequired", false}};
  auto queued = submit_operational_mutation(
      offline(), {OperationalMutationKind::ReservationCreate, "7c1f0a4e-2b3d-4e5f-8a9b-0c1d2e3f4a5b", booking});
  ASSERT_TRUE(queued) << queued.error().code;
  // The unreachable address turns the booking into a queued operation instead of an error.
  EXPECT_EQ(queued->state, SubmissionState::Queued);
  EXPECT_EQ(listed_bookings(), 0u);

  // The first run sends the booking; the second must find nothing left to send. One run alone
  // could not show that a sent operation is not repeated.
  for (int run = 0; run < 2; ++run) {
    auto replayed = sync::sync_desktop_outbox(db(), vault(), api());
    ASSERT_TRUE(replayed) << replayed.error().code;
    EXPECT_TRUE(replayed->empty());
  }
  EXPECT_EQ(listed_bookings(), 1u);
  // The operation's id travels as the client reference. One request with it over both runs shows
  // that the single listing is not just the cloud dropping a duplicate.
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, queued->operation_id), 1u);
}

}  // namespace
}  // namespace korvane::operations
