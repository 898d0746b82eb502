/*
 * Converts amounts held as whole hundredths to and from the cloud's decimal text and JSON numbers,
 * and multiplies them by quantities. Text goes digit by digit through integer arithmetic, so no
 * floating point rounding enters; only JSON numbers pass through a double. Unreadable input comes
 * back as nullopt, and the functions share no state.
 */
#include "support/fake_cloud/hotel_money.h"

#include <cmath>
#include <limits>

namespace korvane::testing {

namespace {

// Past this, amounts are not a hotel's and the arithmetic could overflow.
constexpr Hundredths kLimit = 1'000'000'000'000'00;

}  // namespace

std::string decimal_text(Hundredths value) {
  const bool negative = value < 0;
  // Adding 1 before negating keeps the smallest int64 from overflowing. For -5 the magnitude is 5,
  // which prints as "-0.05".
  const std::uint64_t magnitude =
      negative ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
  // Appended in order, never inserted at the front: GCC 12 at -O3 reads an
  // insert at the front as a copy past the largest object.
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / 100);
  text += '.';
  if (magnitude % 100 < 10) text += '0';
  text += std::to_string(magnitude % 100);
  return text;
}

double decimal_number(Hundredths value) { return static_cast<double>(value) / 100.0; }

std::optional<Hundredths> parse_decimal_text(std::string_view text) {
  bool negative = false;
  if (text.starts_with('-')) {
    negative = true;
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  // Thirteen whole digits keep the total below 10^15 hundredths, so the loops need no overflow
  // check.
  if (whole.empty() || whole.size() > 13 || fraction.size() > 2) return std::nullopt;
  if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
  Hundredths value = 0;
  for (const char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  Hundredths cents = 0;
  // Always runs twice, so a missing digit counts as zero: "12500.5" gives 50 cents, not 5.
  for (std::size_t i = 0; i < 2; ++i) {
    cents *= 10;
    if (i < fraction.size()) {
      if (fraction[i] < '0' || fraction[i] > '9') return std::nullopt;
      cents += fraction[i] - '0';
    }
  }
  const Hundredths total = value * 100 + cents;
  return negative ? -total : total;
}

std::optional<Hundredths> read_decimal(const nlohmann::json& value) {
  if (value.is_string()) return parse_decimal_text(value.get_ref<const std::string&>());
  if (value.is_number_integer() || value.is_number_unsigned() || value.is_number_float()) {
    const double number = value.get<double>();
    // Checked before llround, whose result is unspecified when out of range.
    if (!std::isfinite(number) || std::fabs(number) * 100.0 >= static_cast<double>(kLimit)) return std::nullopt;
    return static_cast<Hundredths>(std::llround(number * 100.0));
  }
  return std::nullopt;
}

Hundredths times_quantity(Hundredths price, Hundredths quantity) {
  const Hundredths product = price * quantity;
  // Division truncates toward zero, so the half takes the product's sign: 333 × 50 is 16650,
  // giving 167.
  const Hundredths half = product >= 0 ? 50 : -50;
  return (product + half) / 100;
}

}  // namespace korvane::testing
