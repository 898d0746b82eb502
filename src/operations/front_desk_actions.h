#pragma once
// The ten front-desk actions the hotel's books must confirm at once: sent
// straight to the cloud, never queued.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cloud/cloud_client.h"
#include "common/json_reader.h"
#include "auth/desktop_auth_error.h"
#include "operations/operational_records.h"
#include "operations/operations_cloud.h"

namespace korvane::operations {

inline constexpr std::string_view kFrontDeskInvalidCode = "DESKTOP_FRONT_DESK_INVALID";
inline constexpr std::string_view kFrontDeskRequiresCloudCode = "DESKTOP_FRONT_DESK_REQUIRES_CLOUD";

struct FrontDeskAction {
  FrontDeskActionKind kind;
  cloud::HttpMethod method;
  // The path is `prefix` + the encoded identifier + `suffix` when
  // `addresses_resource`, else `prefix` alone (the identifier then travels
  // only in the body the page built).
  std::string_view prefix;
  bool addresses_resource;
  std::string_view suffix;
  std::string_view permission;
};

inline constexpr FrontDeskAction kFrontDeskActions[] = {
    {FrontDeskActionKind::CheckIn, cloud::HttpMethod::Post, "stays/check-in", false, "", "stays.check_in"},
    {FrontDeskActionKind::CheckOut, cloud::HttpMethod::Post, "stays/check-out", false, "", "stays.check_out"},
    {FrontDeskActionKind::RoomStatus, cloud::HttpMethod::Patch, "rooms/", true, "/status", "rooms.change_status"},
    {FrontDeskActionKind::RecordPayment, cloud::HttpMethod::Post, "stays/", true, "/payments", "payments.receive"},
    {FrontDeskActionKind::RecordSplitPayment, cloud::HttpMethod::Post, "stays/", true, "/payments/split",
     "payments.receive"},
    {FrontDeskActionKind::AddCharge, cloud::HttpMethod::Post, "stays/", true, "/charges", "payments.receive"},
    {FrontDeskActionKind::ExtendStay, cloud::HttpMethod::Post, "stays/", true, "/extend", "reservations.update"},
    {FrontDeskActionKind::TransferRoom, cloud::HttpMethod::Post, "stays/", true, "/transfer-room",
     "reservations.update"},
    {FrontDeskActionKind::UpdateGuest, cloud::HttpMethod::Patch, "guests/", true, "", "guests.update"},
    {FrontDeskActionKind::OwnerHouseTransfer, cloud::HttpMethod::Post, "stays/", true, "/owner-house-transfer",
     "finance.owner_house.manage"},
};

[[nodiscard]] const FrontDeskAction& front_desk_action(FrontDeskActionKind kind);

// The action's path with `resource_id` as received (not trimmed) as one
// encoded segment; nullopt when the identifier cannot be one ("." or "..").
[[nodiscard]] std::optional<std::string> front_desk_action_path(const FrontDeskAction& action,
                                                                std::string_view resource_id);

// The checks made before anything is read: a non-blank identifier that is
// bounded and free of control characters (common::is_identifier_text), an
// object payload, and no amount above 0 without a payment method to take it
// with.
[[nodiscard]] std::optional<auth::DesktopAuthError> check_front_desk_action(const FrontDeskActionInput& input);

// The command body: the cloud's reply, unchanged.
[[nodiscard]] std::expected<common::CheckedJson, auth::DesktopAuthError> submit_front_desk_action(
    const OperationsCloud& cloud, const FrontDeskActionInput& input);

}  // namespace korvane::operations
