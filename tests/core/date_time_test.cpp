/*
 * Checks how date-times are parsed, shown, compared and split into fields, and that the clock can
 * be pinned. Text without a zone takes its meaning from the process's time zone, so tests whose
 * expected values depend on that zone set it with a scoped object first. Parsed values are judged
 * by their text form, their UTC flag or their milliseconds since 1970. The last test pins the
 * clock for one block and looks at it again afterwards.
 */
#include "core/date_time.h"

#include <gtest/gtest.h>

#include "core/clock.h"
#include "support/tz.h"

namespace zelvora {
namespace {

// When valid is false, the test stops at the failed parse, so utc and shown are not read.
struct ParseCase {
  const char* text;
  bool valid;
  bool utc;
  const char* shown;  // toString in the case's zone
};

// The parameter is the name of the time zone the whole table runs under.
class DateTimeParseTest : public ::testing::TestWithParam<const char*> {};

// Parsing and showing under two fixed zones; UTC texts are zone-independent.
TEST_P(DateTimeParseTest, ParsesIsoTexts) {
  test::ScopedTz tz(GetParam());
  // A text with Z or an offset becomes UTC: 09:07+01:30 is 07:37Z, and 23:30-01 crosses into the
  // next day. Text with neither is read and shown in the same zone, so its wall-clock digits hold
  // in each zone. Digits past the sixth decimal are cut, not rounded.
  const ParseCase cases[] = {
      {"2024-03-05T09:07:00.000Z", true, true, "2024-03-05 09:07:00.000Z"},
      {"2024-03-05 09:07", true, false, "2024-03-05 09:07:00.000"},
      {"20240305 09:07", true, false, "2024-03-05 09:07:00.000"},
      {"20240305T090700", true, false, "2024-03-05 09:07:00.000"},
      {"2024-03-05", true, false, "2024-03-05 00:00:00.000"},
      {"2024-03-05T09", true, false, "2024-03-05 09:00:00.000"},
      {"2024-03-05T09:07:00.123456789Z", true, true, "2024-03-05 09:07:00.123456Z"},
      {"2024-03-05T09:07:00,5Z", true, true, "2024-03-05 09:07:00.500Z"},
      {"2024-03-05T09:07:00+01:30", true, true, "2024-03-05 07:37:00.000Z"},
      {"2024-03-05T09:07:00-0200", true, true, "2024-03-05 11:07:00.000Z"},
      {"2024-03-05T09:07:00 Z", true, true, "2024-03-05 09:07:00.000Z"},
      {"2024-03-05T23:30:00-01", true, true, "2024-03-06 00:30:00.000Z"},
      {"", false, false, ""},
      {"hello", false, false, ""},
      {"2024-3-5", false, false, ""},
      {"2024-03-05T", false, false, ""},
      {"2024-03-05Z", false, false, ""},
      {"2024-03-05T09:07:00Zjunk", false, false, ""},
      {"1712345678901", false, false, ""},
      // Years at and past the range of microseconds since 1970 in 64 bits.
      {"294247-01-01T00:00:00Z", true, true, "294247-01-01 00:00:00.000Z"},
      {"-290307-01-01T00:00:00Z", true, true, "-290307-01-01 00:00:00.000Z"},
      {"294248-01-01T00:00:00Z", false, false, ""},
      {"-290308-01-01T00:00:00Z", false, false, ""},
      {"999999-01-01T00:00:00Z", false, false, ""},
      {"-999999-12-31T23:59:59.999999Z", false, false, ""},
      {"999999-01-01", false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = DateTime::parse(c.text);
    // Being an ASSERT, a mismatch leaves the test here, before an empty result could be
    // dereferenced below.
    ASSERT_EQ(parsed.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(parsed->isUtc(), c.utc);
    EXPECT_EQ(parsed->toString(), c.shown);
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, DateTimeParseTest,
                         ::testing::Values("UTC", "America/New_York", "Asia/Kolkata"));

TEST(DateTimeTest, LocalTextDenotesTheZonesInstant) {
  {
    test::ScopedTz tz("UTC");
    EXPECT_EQ(DateTime::parse("2024-03-05 09:07")->millisecondsSinceEpoch(), 1709629620000);
  }
  {
    test::ScopedTz tz("Asia/Kolkata");  // +05:30
    // Kolkata is 5.5 hours ahead, so the same wall-clock time comes 19,800,000 ms earlier than in
    // UTC.
    EXPECT_EQ(DateTime::parse("2024-03-05 09:07")->millisecondsSinceEpoch(),
              1709629620000 - 19800000);
  }
}

TEST(DateTimeTest, TextFormShowsMicrosecondsOnlyWhenPresent) {
  test::ScopedTz tz("Europe/Paris");
  EXPECT_EQ(DateTime::utc(2024, 3, 5, 9, 7).toString(), "2024-03-05 09:07:00.000Z");
  EXPECT_EQ(DateTime::utc(2024, 3, 5, 9, 7, 0, 12, 34).toString(), "2024-03-05 09:07:00.012034Z");
  EXPECT_EQ(DateTime::utc(2024, 3, 5, 9, 7).toLocal().toString(), "2024-03-05 10:07:00.000");
  // Paris is one hour ahead of UTC in March but two in July, so noon becomes 10:00Z.
  EXPECT_EQ(DateTime::local(2024, 7, 1, 12).toUtc().toString(), "2024-07-01 10:00:00.000Z");
  // One millisecond before 1970: a negative instant must still give fields in their normal ranges.
  EXPECT_EQ(DateTime::utc(1969, 12, 31, 23, 59, 59, 999).toString(), "1969-12-31 23:59:59.999Z");
}

TEST(DateTimeTest, EqualityNeedsSameInstantAndZoneFlag) {
  const DateTime u = DateTime::utc(2024, 3, 5, 9, 7);
  EXPECT_EQ(u, DateTime::fromMicrosecondsSinceEpoch(u.microsecondsSinceEpoch(), true));
  // The instant is the same, so only the UTC flag can make these differ, even where local time is
  // UTC.
  EXPECT_NE(u, u.toLocal());
  EXPECT_TRUE(u.isAtSameMomentAs(u.toLocal()));
  EXPECT_NE(u, u.addMicroseconds(1));
}

TEST(DateTimeTest, MillisecondsTruncateTowardZero) {
  EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(1999).millisecondsSinceEpoch(), 1);
  // Rounding down would give -2 here.
  EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(-1999).millisecondsSinceEpoch(), -1);
}

TEST(DateTimeTest, FieldsCarryOverflowAndWeekday) {
  const auto f = DateTime::utc(2024, 13, 1).fields();  // month 13 -> January 2025
  EXPECT_EQ(f.year, 2025);
  EXPECT_EQ(f.month, 1);
  EXPECT_EQ(f.weekday, 3);  // Wednesday
  // Weekdays run from Monday as 1 to Sunday as 7.
  EXPECT_EQ(DateTime::utc(2024, 3, 4).fields().weekday, 1);
  EXPECT_EQ(DateTime::utc(2024, 3, 10).fields().weekday, 7);
}

TEST(ClockTest, ScopedClockFixesNow) {
  const DateTime fixed = DateTime::local(2023, 4, 16, 17, 52);
  {
    ScopedClock clock(fixed);
    EXPECT_EQ(Clock::now(), fixed);
  }
  // The pinning object is gone by now, so its moment must no longer be returned.
  EXPECT_NE(Clock::now(), fixed);
}

}  // namespace
}  // namespace zelvora
