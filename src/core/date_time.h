#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvora {

// Broken-down calendar fields of an instant, in the zone of its DateTime.
struct DateTimeFields {
  int year = 1970;
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int microsecond = 0;
  int weekday = 4;  // 1 = Monday .. 7 = Sunday
};

// An instant with microsecond precision and a flag telling whether it is
// shown in UTC or in the device's local time. Local conversions go through
// the C library, so they follow TZ.
class DateTime {
 public:
  constexpr DateTime() = default;

  static constexpr DateTime fromMicrosecondsSinceEpoch(std::int64_t us, bool isUtc = false) {
    DateTime d;
    d.us_ = us;
    d.utc_ = isUtc;
    return d;
  }
  static constexpr DateTime fromMillisecondsSinceEpoch(std::int64_t ms, bool isUtc = false) {
    return fromMicrosecondsSinceEpoch(ms * 1000, isUtc);
  }
  // Calendar fields out of range are carried over (month 13 is January of the next year).
  static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                      int second = 0, int millisecond = 0, int microsecond = 0);
  static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                        int second = 0, int millisecond = 0, int microsecond = 0);

  // ISO-8601 date or date-time; nullopt for an empty or unparsable text, and for
  // one outside what microseconds since 1970 hold in 64 bits.
  static std::optional<DateTime> parse(std::string_view text);

  constexpr std::int64_t microsecondsSinceEpoch() const { return us_; }
  // Truncated toward zero.
  constexpr std::int64_t millisecondsSinceEpoch() const { return us_ / 1000; }
  constexpr bool isUtc() const { return utc_; }

  DateTime toUtc() const { return fromMicrosecondsSinceEpoch(us_, true); }
  DateTime toLocal() const { return fromMicrosecondsSinceEpoch(us_, false); }

  DateTimeFields fields() const;
  // Offset of the zone from UTC at this instant, in seconds (0 for UTC).
  int utcOffsetSeconds() const;

  DateTime addMicroseconds(std::int64_t us) const { return fromMicrosecondsSinceEpoch(us_ + us, utc_); }
  DateTime addSeconds(std::int64_t s) const { return addMicroseconds(s * 1000000); }

  // Instant comparisons, whatever the zone flag.
  bool isBefore(const DateTime& o) const { return us_ < o.us_; }
  bool isAfter(const DateTime& o) const { return us_ > o.us_; }
  bool isAtSameMomentAs(const DateTime& o) const { return us_ == o.us_; }

  // "2024-03-05 09:07:00.000", microseconds when not zero, "Z" for UTC.
  std::string toString() const;
  // "2024-03-05T09:07:00.000" with the same extras.
  std::string toIso8601String() const;

  // Same microsecond and same zone flag.
  friend constexpr bool operator==(const DateTime& a, const DateTime& b) {
    return a.us_ == b.us_ && a.utc_ == b.utc_;
  }

 private:
  std::int64_t us_ = 0;
  bool utc_ = false;
};

}  // namespace zelvora
