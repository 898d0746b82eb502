#pragma once
// Dates and times of the fake hotel. The hotel's zone (Africa/Lagos) keeps one
// offset from UTC all year, so a fixed offset gives its calendar days exactly.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::testing {

using Instant = std::chrono::sys_time<std::chrono::milliseconds>;

struct HotelClock {
  std::chrono::minutes utc_offset{60};

  // The hotel's calendar day of an instant.
  [[nodiscard]] std::chrono::sys_days day_of(Instant instant) const;
  [[nodiscard]] std::chrono::sys_days today() const;
  // The instant of the hotel's wall-clock `time` on `day`.
  [[nodiscard]] Instant at(std::chrono::sys_days day, std::chrono::minutes time) const;
  // "YYYY-MM-DD" of today + `days` in the hotel.
  [[nodiscard]] std::string date_text(int days_from_today) const;
  // ISO 8601 UTC text of today + `days` at the hotel's `hour`:`minute`.
  [[nodiscard]] std::string time_text(int days_from_today, int hour, int minute = 0) const;
};

[[nodiscard]] Instant now_instant();
// "2026-12-17T08:30:00.000Z".
[[nodiscard]] std::string iso_utc(Instant instant);
[[nodiscard]] std::string day_text(std::chrono::sys_days day);

// "YYYY-MM-DD" (the hotel's midnight), or an ISO 8601 date-time with "Z" or a
// "+hh:mm"/"-hh:mm" offset and optional fraction. Anything else is nullopt.
[[nodiscard]] std::optional<Instant> parse_instant(std::string_view text, const HotelClock& clock);
// The calendar day a date text names: its first ten characters as a date.
[[nodiscard]] std::optional<std::chrono::sys_days> parse_day(std::string_view text);

}  // namespace korvane::testing
