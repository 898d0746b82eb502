#pragma once
// What tests read back from the endpoints the outbox replays to, and the
// codes those endpoints answer for work the cloud already holds.
#include <cstddef>
#include <string_view>

#include "support/fake_cloud/fake_cloud.h"

namespace korvane::testing {

// Error codes the cloud answers for work it already holds.
inline constexpr std::string_view kPosOrderAlreadyCreated = "POS_ORDER_ALREADY_CREATED";
inline constexpr std::string_view kAssetAlreadyOffPremises = "ASSET_ALREADY_OFF_PREMISES";
inline constexpr std::string_view kAssetAlreadyOnPremises = "ASSET_ALREADY_ON_PREMISES";

// How many requests reached the cloud, on any route, whose JSON body holds
// "clientReference" equal to `reference`.
[[nodiscard]] std::size_t requests_with_client_reference(const FakeCloud& cloud, std::string_view reference);

}  // namespace korvane::testing
