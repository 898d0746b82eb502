#pragma once
// Amounts and quantities of the fake hotel: whole hundredths (kobo for money,
// hundredths of a unit for stock), so sums never drift. The cloud writes them
// as decimal text with two places ("12500.00") and reads either a JSON number
// or such a text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace korvane::testing {

using Hundredths = std::int64_t;

// "12500.00", "-350.50", "0.00".
[[nodiscard]] std::string decimal_text(Hundredths value);
// The amount as a JSON number (12500.5), for the replies that carry numbers.
[[nodiscard]] double decimal_number(Hundredths value);

// A plain decimal text: optional "-", digits, optional "." and up to two
// digits ("12500", "12500.5", "0.25"). Anything else is nullopt.
[[nodiscard]] std::optional<Hundredths> parse_decimal_text(std::string_view text);
// A finite JSON number rounded to the nearest hundredth, or a decimal text.
[[nodiscard]] std::optional<Hundredths> read_decimal(const nlohmann::json& value);

// price × quantity, both in hundredths, rounded half away from zero.
[[nodiscard]] Hundredths times_quantity(Hundredths price, Hundredths quantity);

}  // namespace korvane::testing
