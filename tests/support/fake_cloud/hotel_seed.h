#pragma once
// Named records of the seeded hotel, for tests that act on a known one. Every
// date is relative to the day the cloud starts, in the hotel's time zone.
namespace korvane::testing::seeded {

// Rooms "room-101" to "room-304"; these have a known state at start.
inline constexpr const char* kFreeRoom = "room-101";          // AVAILABLE, standard
inline constexpr const char* kDueOutRoom = "room-102";        // OCCUPIED by kDueOutStay
inline constexpr const char* kArrivalRoom = "room-103";       // RESERVED for kArrivalReservation
inline constexpr const char* kDirtyRoom = "room-104";         // DIRTY
inline constexpr const char* kFolioRoom = "room-201";         // OCCUPIED by kFolioStay
inline constexpr const char* kSecondFreeRoom = "room-202";    // AVAILABLE, deluxe
inline constexpr const char* kOutOfOrderRoom = "room-304";    // OUT_OF_ORDER

// Reservations.
inline constexpr const char* kArrivalReservation = "res-1";   // CONFIRMED, arrives today, room-103, 2 nights
inline constexpr const char* kSecondArrival = "res-2";        // CONFIRMED, arrives today, room-202, 1 night
inline constexpr const char* kPendingReservation = "res-4";   // PENDING, arrives in 3 days

// In-house stays.
inline constexpr const char* kDueOutStay = "stay-1001";  // room-102, departs today, balance 0.00
inline constexpr const char* kFolioStay = "stay-1002";   // room-201, departs in 2 days, balance 61500.00
inline constexpr const char* kQuietStay = "stay-1003";   // room-204, departs tomorrow, balance 0.00
inline constexpr const char* kCheckedOutStay = "stay-0999";
inline constexpr const char* kFolioGuest = "guest-6";    // primary guest of kFolioStay

// Payment methods.
inline constexpr const char* kCash = "pm-cash";
inline constexpr const char* kCard = "pm-card";          // needs a reference
inline constexpr const char* kTransfer = "pm-transfer";  // needs a reference
inline constexpr const char* kCreditAccount = "pm-credit";  // CREDIT_ACCOUNT
inline constexpr const char* kInactiveMethod = "pm-cheque";

// Menu items (ids are shared by both outlets' menus: the bar may sell food).
inline constexpr const char* kJollof = "item-0";       // RESTAURANT, 6500.00
inline constexpr const char* kTilapia = "item-9";      // RESTAURANT, stock-controlled, 6 available
inline constexpr const char* kCake = "item-17";        // RESTAURANT, stock-controlled, out of stock
inline constexpr const char* kStarLager = "item-10";   // BAR, stock-controlled, 48 available, 1500.00
inline constexpr const char* kChapman = "item-12";     // BAR, 3000.00
inline constexpr const char* kHennessy = "item-15";    // BAR, stock-controlled, out of stock

// Orders (UUIDs), one per status.
inline constexpr const char* kHeldOrder = "6f1c0a52-3d5e-4b8a-9c7d-0e1f2a3b4c01";       // R-1001 OPEN
inline constexpr const char* kSentOrder = "6f1c0a52-3d5e-4b8a-9c7d-0e1f2a3b4c02";       // R-1002 SENT
inline constexpr const char* kPreparingOrder = "6f1c0a52-3d5e-4b8a-9c7d-0e1f2a3b4c03";  // R-1003 PREPARING
inline constexpr const char* kReadyOrder = "6f1c0a52-3d5e-4b8a-9c7d-0e1f2a3b4c04";      // R-1004 READY, room service
inline constexpr const char* kServedOrder = "6f1c0a52-3d5e-4b8a-9c7d-0e1f2a3b4c05";     // R-1005 SERVED, 21000.00
inline constexpr const char* kCompletedOrder = "6f1c0a52-3d5e-4b8a-9c7d-0e1f2a3b4c06";  // R-1006 COMPLETED
inline constexpr const char* kVoidedOrder = "6f1c0a52-3d5e-4b8a-9c7d-0e1f2a3b4c07";     // R-1007 VOIDED
inline constexpr const char* kYesterdayOrder = "6f1c0a52-3d5e-4b8a-9c7d-0e1f2a3b4c08";  // R-0998 COMPLETED yesterday
inline constexpr const char* kBarSentOrder = "6f1c0a52-3d5e-4b8a-9c7d-0e1f2a3b4c11";    // B-2001 SENT
inline constexpr const char* kBarServedOrder = "6f1c0a52-3d5e-4b8a-9c7d-0e1f2a3b4c12";  // B-2002 SERVED, 7100.00
inline constexpr const char* kBarCompletedOrder = "6f1c0a52-3d5e-4b8a-9c7d-0e1f2a3b4c13";  // B-2003 COMPLETED
inline constexpr const char* kBarPreparingOrder = "6f1c0a52-3d5e-4b8a-9c7d-0e1f2a3b4c14";  // B-2004 PREPARING

// Owner-house ledger (UUIDs). The balance owed at start is 252000.00.
inline constexpr const char* kOwnerPurchase = "9b2d1e63-4f5a-4c6b-8d7e-1f2a3b4c5d01";   // POSTED this month
inline constexpr const char* kOwnerReversed = "9b2d1e63-4f5a-4c6b-8d7e-1f2a3b4c5d04";   // REVERSED, no source label
inline constexpr const char* kOwnerSettlement = "9b2d1e63-4f5a-4c6b-8d7e-1f2a3b4c5d05";  // settlement this month
inline constexpr const char* kCashAccount = "acct-cash";
inline constexpr const char* kBankAccount = "acct-bank";
inline constexpr const char* kOwnerHouseBalanceAtStart = "252000.00";

// Conversations (UUIDs).
inline constexpr const char* kDirectConversation = "c0a1b2c3-d4e5-4f60-8a1b-2c3d4e5f6a01";  // manager & front desk
inline constexpr const char* kGroupConversation = "c0a1b2c3-d4e5-4f60-8a1b-2c3d4e5f6a02";   // "Morning briefing"
inline constexpr const char* kEmptyConversation = "c0a1b2c3-d4e5-4f60-8a1b-2c3d4e5f6a03";   // manager & cashier

// Operations.
inline constexpr const char* kMainStore = "store-1";
inline constexpr const char* kAssetOnPremises = "ASSET-0009";
inline constexpr const char* kAssetOffPremises = "ASSET-0011";

}  // namespace korvane::testing::seeded
