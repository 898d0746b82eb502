/*
 * Converts between UTC instants, the hotel's calendar days and their text forms. Going out, a day
 * and a wall-clock time become an instant by subtracting utc_offset, and iso_utc prints it. Coming
 * in, parse_day checks the date part, then parse_instant adds the time, fraction and zone. Input
 * that does not fit gives nullopt.
 */
#include "support/fake_cloud/hotel_clock.h"

#include <cstdio>

namespace korvane::testing {

namespace {

using namespace std::chrono;

// Reads exactly `count` ASCII digits; a sign or space gives nullopt. The length test comes first,
// so a short text is turned down before a character is read.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

// Shifting before the floor makes the cut fall at the hotel's midnight: with an offset of 60,
// 23:30Z on the 16th becomes 00:30 on the 17th, so the day is the 17th.
sys_days HotelClock::day_of(Instant instant) const { return floor<days>(instant + utc_offset); }

sys_days HotelClock::today() const { return day_of(now_instant()); }

// The reverse shift: with an offset of 60, midnight on the 17th is 23:00Z on the 16th.
Instant HotelClock::at(sys_days day, minutes time) const { return Instant(day) + time - utc_offset; }

std::string HotelClock::date_text(int days_from_today) const { return day_text(today() + days(days_from_today)); }

std::string HotelClock::time_text(int days_from_today, int hour, int minute) const {
  return iso_utc(at(today() + days(days_from_today), hours(hour) + minutes(minute)));
}

Instant now_instant() { return floor<milliseconds>(system_clock::now()); }

std::string iso_utc(Instant instant) {
  const sys_days day = floor<days>(instant);
  const year_month_day date(day);
  const hh_mm_ss<milliseconds> time(instant - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
  return text;
}

std::string day_text(sys_days day) {
  const year_month_day date(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

std::optional<sys_days> parse_day(std::string_view text) {
  const auto year = digits(text, 0, 4);
  const auto month = digits(text, 5, 2);
  const auto day = digits(text, 8, 2);
  // The digit results must be tested before text[4] and text[7] are read: once `day` is set, the
  // text has at least ten characters.
  if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
  const year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                            std::chrono::day(static_cast<unsigned>(*day))};
  // Turns down well-shaped dates that do not exist, such as 2026-02-30.
  if (!date.ok()) return std::nullopt;
  return sys_days(date);
}

std::optional<Instant> parse_instant(std::string_view text, const HotelClock& clock) {
  const auto day = parse_day(text);
  if (!day) return std::nullopt;
  if (text.size() == 10) return clock.at(*day, minutes(0));
  const auto hour = digits(text, 11, 2);
  const auto minute = digits(text, 14, 2);
  const auto second = digits(text, 17, 2);
  // A set `second` proves at least 19 characters, so the colon tests after it stay in bounds.
  if (text[10] != 'T' || !hour || !minute || !second || text[13] != ':' || text[16] != ':' || *hour > 23 ||
      *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  std::size_t at = 19;
  int millis = 0;
  if (at < text.size() && text[at] == '.') {
    std::size_t end = at + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == at + 1) return std::nullopt;
    // Takes three fraction digits, padding with zeros and dropping the rest: .5 gives 500, .123456
    // gives 123.
    for (std::size_t i = at + 1; i < at + 4; ++i) millis = millis * 10 + (i < end ? text[i] - '0' : 0);
    at = end;
  }
  minutes offset{0};
  const std::string_view zone = text.substr(at);
  if (zone == "Z") {
    offset = minutes(0);
  } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
    const auto zone_hours = digits(zone, 1, 2);
    const auto zone_minutes = digits(zone, 4, 2);
    if (!zone_hours || !zone_minutes) return std::nullopt;
    offset = hours(*zone_hours) + minutes(*zone_minutes);
    if (zone[0] == '-') offset = -offset;
  } else {
    return std::nullopt;
  }
  // The written time runs ahead of UTC by the offset, so 09:30+01:00 becomes 08:30Z.
  return Instant(*day) + hours(*hour) + minutes(*minute) + seconds(*second) + milliseconds(millis) - offset;
}

}  // namespace korvane::testing
