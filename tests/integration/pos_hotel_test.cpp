// The point of sale against the fake cloud's hotel: settlement money checks,
// a day's history across a clock change, the kitchen moving an order through
// production, a void putting stock back, and the outlet bootstrap surviving
// an outage.
#include "pos_fixture.h"

namespace korvane::testing {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Here the fake cloud answers from its model of a hotel instead of from scripted replies, so
// totals, statuses and stock follow from the orders. Tests compare the command's reply with what
// the model holds afterwards.
class PosHotel : public PosTest {
 protected:
  ordered_json complete_args(std::string_view order_id, const ordered_json& completion) {
    return {{"apiBaseUrl", base_url()}, {"outlet", "BAR"}, {"orderId", order_id}, {"completion", completion}};
  }
  static ordered_json payments(std::initializer_list<double> amounts) {
    ordered_json lines = ordered_json::array();
    // Each amount becomes its own cash line, so the number of arguments is the number of payments.
    for (const double amount : amounts) lines.push_back({{"paymentMethodId", seeded::kCash}, {"amount", amount}});
    return {{"payments", lines}};
  }
  std::string status_of(const std::string& order_id) {
    std::string status;
    // Copies the status out while inside with_hotel. The order must exist, since the lookup is
    // dereferenced without a check.
    cloud_.with_hotel([&](HotelModel& hotel) { status = hotel.order(order_id)->status; });
    return status;
  }
  // A served bar order of the given lines' total, opened at `opened_at`.
  std::string add_order(std::string status, std::string opened_at, Hundredths unit_price) {
    // Puts the order straight into the model, bypassing the commands, so neither the outbox nor
    // the request log sees it. The identifier is kept apart because the order is moved into the
    // list.
    const std::string id = common::new_uuid_v4().value();
    cloud_.with_hotel([&](HotelModel& hotel) {
      PosOrder order;
      order.id = id;
      order.order_number = "B-" + id.substr(0, 4);
      order.outlet = "BAR";
      order.order_type = "TAKEAWAY";
      order.status = std::move(status);
      order.client_reference = "TEST-" + id;
      // Quantities and prices are in hundredths: 100 is one espresso, so the order's total equals
      // unit_price. For example, 1000000 gives 10000.00.
      order.lines = {OrderLine{common::new_uuid_v4().value(), "espresso", "Espresso", 100, unit_price, unit_price, {}}};
      order.opened_at = std::move(opened_at);
      order.opened_by = kManagerId;
      hotel.orders.push_back(std::move(order));
    });
    return id;
  }
};

TEST_F(PosHotel, PaymentsMustMatchTheTotalWithinHalfACent) {
  // B-2002 comes to 7100.00.
  const auto short_by_a_cent = call("complete_pos_order", complete_args(seeded::kBarServedOrder, payments({5000, 2099.99})));
  // 5000 + 2099.99 is 7099.99, a full cent short. The command lets it through because it does not
  // know the total; the cloud refuses it.
  EXPECT_EQ(short_by_a_cent, error_reply("POS_PAYMENT_TOTAL_MISMATCH", "Payments must equal NGN 7100.00."));
  // The refused payment left the order open, so it can still be settled below.
  EXPECT_EQ(status_of(seeded::kBarServedOrder), "SERVED");

  // 5000 + 2099.996 is 7099.996, short by 0.004 and so inside the half cent of 0.005.
  const auto within = call("complete_pos_order", complete_args(seeded::kBarServedOrder, payments({5000, 2099.996})));
  ASSERT_TRUE(within.ok) << within.json;
  EXPECT_EQ(parsed(within)["status"], "COMPLETED");
  EXPECT_EQ(status_of(seeded::kBarServedOrder), "COMPLETED");

  // Settled once: a second attempt is the cloud's refusal, unchanged.
  EXPECT_EQ(call("complete_pos_order", complete_args(seeded::kBarServedOrder, payments({7100}))),
            error_reply("POS_ORDER_ALREADY_COMPLETED", "Order B-2002 is already completed."));
}

TEST_F(PosHotel, AFifthPaymentIsRefusedBeforeTheCloudAndFourAreTaken) {
  const std::string order_id = add_order("SERVED", "2026-12-17T08:00:00.000Z", 1000000);  // 10000.00
  cloud_.clear_log();
  // Five times 2000 is exactly the total, so the sum cannot be the reason for the refusal, only
  // the fifth line.
  EXPECT_EQ(call("complete_pos_order", complete_args(order_id, payments({2000, 2000, 2000, 2000, 2000}))),
            error_reply("DESKTOP_POS_COMPLETION_INVALID",
                        "Choose one valid payment or an in-house room before completing the order."));
  // Nothing at all was sent, so the order is untouched and the next call can settle it.
  EXPECT_TRUE(cloud_.requests().empty());
  // Four times 2500 makes the same 10000.00 with the largest number of lines that is accepted.
  const auto four = call("complete_pos_order", complete_args(order_id, payments({2500, 2500, 2500, 2500})));
  ASSERT_TRUE(four.ok) << four.json;
  EXPECT_EQ(status_of(order_id), "COMPLETED");
}

TEST_F(PosHotel, AZeroTotalTakesNoPaymentButCanBePostedToARoom) {
  const std::string order_id = add_order("SERVED", "2026-12-17T08:00:00.000Z", 0);
  cloud_.clear_log();
  // Zero is what the total asks for, but the command refuses a zero amount before it sends
  // anything.
  EXPECT_EQ(call("complete_pos_order", complete_args(order_id, payments({0}))),
            error_reply("DESKTOP_POS_COMPLETION_INVALID",
                        "Choose one valid payment or an in-house room before completing the order."));
  EXPECT_TRUE(cloud_.requests().empty());
  // The smallest positive cent passes the local check and then misses the total of 0.00 at the
  // cloud. Between the two checks no cash payment can close this order.
  EXPECT_EQ(call("complete_pos_order", complete_args(order_id, payments({0.01}))),
            error_reply("POS_PAYMENT_TOTAL_MISMATCH", "Payments must equal NGN 0.00."));
  // A room posting carries no amount, so neither check applies and the order can be closed.
  const auto room = call("complete_pos_order",
                         complete_args(order_id, ordered_json{{"postToRoom", true}, {"stayId", seeded::kFolioStay}}));
  ASSERT_TRUE(room.ok) << room.json;
  EXPECT_EQ(status_of(order_id), "COMPLETED");
}

// One calendar day of a hotel on Lisbon time is 23 hours long when the
// clocks go forward: an order at 00:30 the next local morning is not in it.
TEST_F(PosHotel, HistoryOfADayWithAClockChangeHoldsExactlyThatDaysOrders) {
  // The window runs from 00:00Z to 23:00Z. 00:10Z and 22:50Z fall inside it, 23:30Z and the
  // evening before do not. A day taken as a fixed 24 hours would end at 00:00Z and wrongly include
  // the 23:30Z order.
  const std::string first = add_order("COMPLETED", "2026-03-29T00:10:00.000Z", 150000);   // 00:10 local
  const std::string last = add_order("COMPLETED", "2026-03-29T22:50:00.000Z", 150000);    // 23:50 local
  const std::string next = add_order("COMPLETED", "2026-03-29T23:30:00.000Z", 150000);    // 00:30 next day
  const std::string before = add_order("COMPLETED", "2026-03-28T23:50:00.000Z", 150000);  // 23:50 the day before
  const auto reply = call("load_pos_order_history", ordered_json{{"apiBaseUrl", base_url()},
                                                                 {"outlet", "BAR"},
                                                                 {"from", "2026-03-29T00:00:00.000Z"},
                                                                 {"to", "2026-03-29T23:00:00.000Z"}});
  ASSERT_TRUE(reply.ok) << reply.json;
  std::vector<std::string> ids;
  for (const auto& order : parsed(reply)) ids.push_back(order["id"]);
  // Compares the whole list, so one order too many fails as surely as a missing one.
  EXPECT_EQ(ids, (std::vector<std::string>{last, first}));  // newest first
  (void)next;
  (void)before;
}

TEST_F(PosHotel, TheKitchenMovesAnOrderForwardAndTheCloudRefusesAStepBack) {
  const auto board = call("load_production_orders", ordered_json{{"apiBaseUrl", base_url()}, {"outlet", "BAR"}});
  ASSERT_TRUE(board.ok) << board.json;
  std::vector<std::string> numbers;
  for (const auto& order : parsed(board)) numbers.push_back(order["orderNumber"]);
  // Looks for one seeded order instead of comparing the list, so other orders on the board do not
  // matter.
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), "B-2001"), numbers.end());

  const auto move = [&](const char* id, const char* status) {
    return call("update_production_status",
                ordered_json{{"apiBaseUrl", base_url()}, {"outlet", "BAR"}, {"orderId", id}, {"status", status}});
  };
  EXPECT_TRUE(move(seeded::kBarSentOrder, "PREPARING").ok);
  EXPECT_EQ(status_of(seeded::kBarSentOrder), "PREPARING");
  // Repeating the current status is not a step forward. PREPARING is a valid value for the
  // command, so the request goes out and the refusal is the hotel's own.
  EXPECT_EQ(move(seeded::kBarSentOrder, "PREPARING"),
            error_reply("POS_PRODUCTION_STATUS_INVALID", "Order B-2001 is already PREPARING."));
}

TEST_F(PosHotel, AnOrderTakenWhileOfflineReachesTheBarOnceAndAVoidPutsItsStockBack) {
  // Prepared while connected, served from the cache during the outage.
  ASSERT_TRUE(call("load_pos_bootstrap", ordered_json{{"apiBaseUrl", base_url()}, {"outlet", "BAR"}}).ok);
  // The load just before this one filled the cache; without it the same call would fail for lack
  // of a copy.
  const auto cached = call("load_pos_bootstrap", ordered_json{{"apiBaseUrl", unreachable_url()}, {"outlet", "BAR"}});
  ASSERT_TRUE(cached.ok) << cached.json;
  EXPECT_EQ(parsed(cached)["source"], "CACHE");
  EXPECT_EQ(parsed(cached)["data"]["outlet"], "BAR");

  Hundredths stock_before = 0;
  // Stock is read before the order exists, as the reference for both checks further down.
  cloud_.with_hotel([&](HotelModel& hotel) { stock_before = hotel.menu_item(seeded::kStarLager)->available; });
  const std::string reference = new_reference();
  ordered_json lager = order(reference);
  // Replaces the default items with three lagers, so only this one stock figure has to be
  // followed.
  lager["items"] = ordered_json::array({{{"menuItemId", seeded::kStarLager}, {"quantity", 3}}});
  const auto queued = call("submit_pos_order", submit_args(lager, "BAR", unreachable_url()));
  ASSERT_TRUE(queued.ok) << queued.json;
  // An order is accepted during an outage and waits in the outbox, where completions and voids are
  // refused.
  EXPECT_EQ(parsed(queued)["state"], "QUEUED");
  run_sync();
  // The second pass must not deliver the order again; the count of 1 below would become 2 if it
  // did.
  run_sync();
  ASSERT_EQ(orders_at_cloud(reference), 1u);

  std::string order_id;
  cloud_.with_hotel([&](HotelModel& hotel) {
    // The queued reply came before the cloud knew the order, so the client reference is the link
    // to the identifier that the void needs.
    order_id = hotel.order_by_reference("BAR", reference)->id;
    // Three lagers are 300 in hundredths, and they are taken off once despite the two passes.
    EXPECT_EQ(hotel.menu_item(seeded::kStarLager)->available, stock_before - 300);
  });
  const auto voided = call("void_pos_order", ordered_json{{"apiBaseUrl", base_url()},
                                                          {"outlet", "BAR"},
                                                          {"orderId", order_id},
                                                          {"reason", " Keyed twice "}});
  ASSERT_TRUE(voided.ok) << voided.json;
  EXPECT_EQ(parsed(voided)["status"], "VOIDED");
  cloud_.with_hotel([&](HotelModel& hotel) {
    // Back to the figure read at the start: the void returned all 300, no more and no less.
    EXPECT_EQ(hotel.menu_item(seeded::kStarLager)->available, stock_before);
    // The reason was sent with a space at each end and is stored without them.
    EXPECT_EQ(hotel.order(order_id)->void_reason, "Keyed twice");
  });
}

}  // namespace
}  // namespace korvane::testing
