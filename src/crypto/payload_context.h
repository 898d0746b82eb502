#pragma once
#include <string>
#include <string_view>

namespace korvane::crypto {

// Context texts that bind each sealed column to its row. The pieces are
// joined as they are, without escaping or trimming.
inline constexpr std::string_view kSessionProfileContext = "session-profile";

[[nodiscard]] std::string snapshot_context(std::string_view property_id, std::string_view resource_type,
                                           std::string_view resource_id);
[[nodiscard]] std::string operation_context(std::string_view operation_id);
[[nodiscard]] std::string conflict_server_context(std::string_view operation_id);

}  // namespace korvane::crypto
