/*
 * Converts between calendar fields, text and a count of microseconds since 1970, in UTC or in the
 * C library's local zone. utc(), local() and parse() reduce their fields to whole seconds through
 * utcSeconds() or localSeconds(), then add the fraction; fields() makes the way back, and both
 * text forms are printed from it. Divisions that may meet a negative count round down, so moments
 * before 1970 split correctly. Only a UTC flag goes with the count: an offset read from text is
 * applied and then forgotten.
 */
#include "core/date_time.h"

#include <cstdio>
#include <ctime>

namespace zelvora {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // The year is taken to start in March, which puts the leap day at its very end; January and
  // February belong to the year before.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day of that March-based year, from 0: the month lengths from March on repeat every five
  // months, 153 days in all.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years hold 146097 days, and 719468 is the day number of 1970-01-01. That date gives era 4
  // and doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil(), built on the same March-based years and 400-year eras.
void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days passed so far before dividing by 365; without that, the last days of a
  // year could count as the next one.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the calendar year that the March-based count took from them.
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Plain division rounds towards zero: -1 / 86400 is 0, yet one second before 1970 lies in day -1,
// which this returns.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Normalises month overflow, then counts seconds as if the fields were UTC.
std::int64_t utcSeconds(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                        std::int64_t minute, std::int64_t second) {
  // Month 14 of 2023 gives m0 = 13, hence February 2024; month 0 gives -1, hence December of the
  // year before.
  const std::int64_t m0 = month - 1;
  year += floorDiv(m0, 12);
  month = m0 - floorDiv(m0, 12) * 12 + 1;
  // Days and times are simply added to the first of the month, so 31 February 2023 comes out as 3
  // March.
  return ((daysFromCivil(year, month, 1) + day - 1) * 24 + hour) * 3600 + minute * 60 + second;
}

// Seconds east of UTC in force at that moment, summer time included; 0 when the C library cannot
// convert it.
int localOffsetAt(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return 0;
  return static_cast<int>(tm.tm_gmtoff);
}

// Seconds since the epoch of local calendar fields, through mktime.
std::int64_t localSeconds(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                          std::int64_t minute, std::int64_t second) {
  // Let utcSeconds normalise, then hand mktime canonical fields.
  const std::int64_t asUtc = utcSeconds(year, month, day, hour, minute, second);
  int y = 0, mo = 0, d = 0;
  civilFromDays(floorDiv(asUtc, 86400), y, mo, d);
  const std::int64_t secOfDay = asUtc - floorDiv(asUtc, 86400) * 86400;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = static_cast<int>(secOfDay / 3600);
  tm.tm_min = static_cast<int>(secOfDay / 60 % 60);
  tm.tm_sec = static_cast<int>(secOfDay % 60);
  // A negative value leaves it to mktime to find out whether summer time applies.
  tm.tm_isdst = -1;
  const std::time_t t = mktime(&tm);
  // -1 is also the true result for the last second before 1970. The fallback subtracts the zone's
  // offset at the epoch, which gives -1 again where that offset was already in force.
  if (t == static_cast<std::time_t>(-1)) {
    // Out of the C library's range: fall back to the current offset.
    return asUtc - localOffsetAt(0);
  }
  return static_cast<std::int64_t>(t);
}

// Writes value with at least `width` digits (zeros in front), a minus first
// when negative, at p; returns the end.
char* putPadded(char* p, int value, int width) {
  // Widened first, since the lowest int has no positive counterpart of its own type.
  std::int64_t v = value;
  if (v < 0) {
    *p++ = '-';
    v = -v;
  }
  char digits[24];
  int n = 0;
  // Digits come out lowest first and are then copied in reverse; -44 at width 4 gives "-0044". The
  // loop runs at least once, so zero still yields a digit.
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n < width) digits[n++] = '0';
  while (n > 0) *p++ = digits[--n];
  return p;
}

std::string format(const DateTime& dt, char separator) {
  const DateTimeFields f = dt.fields();
  char buf[64];
  char* p = putPadded(buf, f.year, 4);
  *p++ = '-';
  p = putPadded(p, f.month, 2);
  *p++ = '-';
  p = putPadded(p, f.day, 2);
  *p++ = separator;
  p = putPadded(p, f.hour, 2);
  *p++ = ':';
  p = putPadded(p, f.minute, 2);
  *p++ = ':';
  p = putPadded(p, f.second, 2);
  *p++ = '.';
  p = putPadded(p, f.millisecond, 3);
  // Microseconds appear only when not zero: ".120" or ".120034".
  if (f.microsecond != 0) p = putPadded(p, f.microsecond, 3);
  // Local times carry no mark, so reading the text back gives the same moment only under the same
  // zone rules.
  if (dt.isUtc()) *p++ = 'Z';
  return std::string(buf, p);
}

}  // namespace

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second,
                       int millisecond, int microsecond) {
  const std::int64_t s = utcSeconds(year, month, day, hour, minute, second);
  // The millisecond is widened before the product, which might not fit an int.
  return fromMicrosecondsSinceEpoch(s * kMicrosPerSecond + std::int64_t{millisecond} * 1000 + microsecond,
                                    true);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second,
                         int millisecond, int microsecond) {
  const std::int64_t s = localSeconds(year, month, day, hour, minute, second);
  return fromMicrosecondsSinceEpoch(s * kMicrosPerSecond + std::int64_t{millisecond} * 1000 + microsecond,
                                    false);
}

int DateTime::utcOffsetSeconds() const {
  if (utc_) return 0;
  // Asked for this very moment, so a summer and a winter date can differ.
  return localOffsetAt(floorDiv(us_, kMicrosPerSecond));
}

DateTimeFields DateTime::fields() const {
  const std::int64_t seconds = floorDiv(us_, kMicrosPerSecond);
  // Never negative thanks to the rounding down: a count of -1 gives second -1 and 999999
  // microseconds, or 23:59:59.999999 in UTC.
  const std::int64_t micros = us_ - seconds * kMicrosPerSecond;
  const std::int64_t shifted = seconds + utcOffsetSeconds();
  const std::int64_t days = floorDiv(shifted, 86400);
  const std::int64_t secOfDay = shifted - days * 86400;
  DateTimeFields f;
  civilFromDays(days, f.year, f.month, f.day);
  f.hour = static_cast<int>(secOfDay / 3600);
  f.minute = static_cast<int>(secOfDay / 60 % 60);
  f.second = static_cast<int>(secOfDay % 60);
  f.millisecond = static_cast<int>(micros / 1000);
  f.microsecond = static_cast<int>(micros % 1000);
  // 1970-01-01 was a Thursday (4).
  f.weekday = static_cast<int>(((days % 7) + 7 + 3) % 7) + 1;
  return f;
}

std::string DateTime::toString() const { return format(*this, ' '); }
std::string DateTime::toIso8601String() const { return format(*this, 'T'); }

// The whole text must match, else the result is empty. Field ranges are not checked: "2024-13-01"
// rolls over to January 2025.
std::optional<DateTime> DateTime::parse(std::string_view text) {
  // Grammar: [+-]?YYYY[YY] -? MM -? DD ( [T ] hh ( :? mm ( :? ss ( [.,] f+ )? )? )?
  //          ( ' '? [zZ] | ' '? [+-] hh ( :? mm )? )? )?
  std::size_t pos = 0;
  const std::size_t n = text.size();
  auto isDigit = [&](std::size_t i) { return i < n && text[i] >= '0' && text[i] <= '9'; };
  // A failed read leaves `pos` partway, so callers either give up or restore it.
  auto digits = [&](std::size_t count, std::int64_t& out) {
    out = 0;
    for (std::size_t k = 0; k < count; ++k) {
      if (!isDigit(pos)) return false;
      out = out * 10 + (text[pos++] - '0');
    }
    return true;
  };
  auto skip = [&](char c) {
    if (pos < n && text[pos] == c) ++pos;
  };

  std::int64_t sign = 1;
  if (pos < n && (text[pos] == '+' || text[pos] == '-')) sign = text[pos++] == '-' ? -1 : 1;
  std::size_t yearDigits = 0;
  while (isDigit(pos + yearDigits)) ++yearDigits;
  // Four to six year digits, unless month and day follow without separators.
  std::size_t taken = yearDigits;
  if (pos + yearDigits < n && text[pos + yearDigits] == '-') {
    if (yearDigits < 4 || yearDigits > 6) return std::nullopt;
  } else {
    if (yearDigits < 8 || yearDigits > 10) return std::nullopt;
    // The last four digits are month and day: "20240131" leaves 4 for the year, a run of ten
    // leaves 6.
    taken = yearDigits - 4;
  }
  std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, fraction = 0;
  digits(taken, year);
  year *= sign;
  skip('-');
  if (!digits(2, month)) return std::nullopt;
  skip('-');
  if (!digits(2, day)) return std::nullopt;

  // Stays false without a "Z" or an offset, so a bare date means local midnight.
  bool utc = false;
  std::int64_t offset = 0;
  if (pos < n) {
    if (text[pos] != 'T' && text[pos] != ' ') return std::nullopt;
    ++pos;
    if (!digits(2, hour)) return std::nullopt;
    // Going back to here leaves an incomplete minute such as ":5" unread, and the zone check below
    // then refuses it.
    std::size_t save = pos;
    skip(':');
    if (digits(2, minute)) {
      save = pos;
      skip(':');
      if (digits(2, second)) {
        if (pos < n && (text[pos] == '.' || text[pos] == ',') && isDigit(pos + 1)) {
          ++pos;
          std::size_t count = 0;
          while (isDigit(pos)) {
            // Digits past the sixth are dropped, not rounded; ".5" is filled up to 500000 below.
            if (count < 6) fraction = fraction * 10 + (text[pos] - '0');
            ++count;
            ++pos;
          }
          for (; count < 6; ++count) fraction *= 10;
        }
      } else {
        pos = save;
      }
    } else {
      pos = save;
    }
    if (pos < n) {
      skip(' ');
      if (pos < n && (text[pos] == 'z' || text[pos] == 'Z')) {
        ++pos;
        utc = true;
      } else if (pos < n && (text[pos] == '+' || text[pos] == '-')) {
        const std::int64_t offSign = text[pos++] == '-' ? -1 : 1;
        std::int64_t oh = 0, om = 0;
        if (!digits(2, oh)) return std::nullopt;
        const std::size_t beforeMinutes = pos;
        skip(':');
        // "+02" has no minutes; half-read ones are put back and fail the end-of-text test.
        if (!digits(2, om)) pos = beforeMinutes;
        // Subtracted later: "12:00+02:00" has offset 7200 and becomes 10:00 UTC.
        offset = offSign * (oh * 3600 + om * 60);
        utc = true;
      } else {
        return std::nullopt;
      }
    }
    if (pos != n) return std::nullopt;
  }

  // Six year digits reach far beyond what microseconds since 1970 hold in 64 bits.
  const std::int64_t s = utc ? utcSeconds(year, month, day, hour, minute, second) - offset
                             : localSeconds(year, month, day, hour, minute, second);
  std::int64_t us = 0;
  // The fraction is added for years before 1970 too, since the seconds name the start of the
  // second. The count holds about 292,000 years either side of 1970; anything further gives an
  // empty result.
  if (__builtin_mul_overflow(s, kMicrosPerSecond, &us) || __builtin_add_overflow(us, fraction, &us)) {
    return std::nullopt;
  }
  return fromMicrosecondsSinceEpoch(us, utc);
}

}  // namespace zelvora
