/*
 * Compares date patterns and price texts with literal strings. Both depend on state shared by the
 * whole process: some date getters change the default locale as a side effect, and a price without
 * a currency takes it from the session in the service locator. The date fixture therefore restores
 * en_US around each test, and the last price test takes its session out again.
 */
#include <gtest/gtest.h>

#include "core/service_locator.h"
#include "infrastructure/session/session_values.h"
#include "presentation/core/date_format.h"
#include "presentation/core/print_price.h"
#include "support/tz.h"

namespace zelvora {
namespace {

const LocaleName kEnUs = LocaleName::parse("en_US");
const LocaleName kFrFr = LocaleName::parse("fr_FR");

class DateFormatTest : public testing::Test {
 protected:
  void SetUp() override { DateFormat::setDefaultLocale(kEnUs); }
  void TearDown() override { DateFormat::setDefaultLocale(kEnUs); }
  // Members are built in the order they are declared, so Paris is already the zone when
  // DateTime::local makes tuesday_. Swapping the two would build it under the zone of the host.
  test::ScopedTz tz_{"Europe/Paris"};
  // Tuesday 5 March 2024, 09:07 in Paris.
  DateTime tuesday_ = DateTime::local(2024, 3, 5, 9, 7, 30);
};

TEST_F(DateFormatTest, FixedPatterns) {
  struct Row {
    DateFormat format;
    const char* text;
  };
  // Building the table calls getLocalFormatTime, which makes fr_FR the default before any row is
  // formatted. The rows that still expect English show that those formats keep their own locale.
  // Only fr_FR and fr_FX give French here; fr_CA gets the English text.
  const Row rows[] = {
      {getLocalFormatDateTime1(), "mar. 5 mars 2024"},
      {getLocalFullFormatDateTime1(), "mar. 5 mars 2024 09:07"},
      {getLocalFullFormatDateTime(kEnUs), "Tue. 5 March 2024 09:07"},
      {getLocalFullFormatDateTime(kFrFr), "mar. 5 mars 2024 09:07"},
      {getLocalFullFormatDateTime(LocaleName::parse("fr_FX")), "mar. 5 mars 2024 09:07"},
      {getLocalFullFormatDateTime(LocaleName::parse("fr_CA")), "Tue. 5 March 2024 09:07"},
      {getLocalFormatTime(kEnUs), "09:07"},
      {getLocalFormatDate(kEnUs), "05/03/2024"},
      {getLocalFormatDate(kFrFr), "05/03/2024"},
      {DateFormat("EEEE d MMM yy, H:m:ss 'x'", kFrFr), "mardi 5 mars 24, 9:7:30 'x'"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.format.format(tuesday_), r.text) << r.format.pattern();
  }
}

TEST_F(DateFormatTest, UsesTheZoneOfTheDateTime) {
  // Paris is one hour ahead of UTC in winter, so 23:30 on 31 December becomes 00:30 on 1 January,
  // and weekday, day, month and year all change with it.
  const DateTime utc = DateTime::utc(2024, 12, 31, 23, 30);
  EXPECT_EQ(getLocalFullFormatDateTime1().format(utc), "mar. 31 décembre 2024 23:30");
  EXPECT_EQ(getLocalFullFormatDateTime1().format(utc.toLocal()), "mer. 1 janvier 2025 00:30");
  const DateTime sunday = DateTime::local(2023, 1, 1, 0, 0);
  EXPECT_EQ(getLocalFullFormatDateTime(kEnUs).format(sunday), "Sun. 1 January 2023 00:00");
}

TEST_F(DateFormatTest, LongDateFollowsTheDefaultLocale) {
  EXPECT_EQ(getLocalFormatDateTimeUser1(kEnUs).format(tuesday_), "Tuesday 5 March 2024");
  getLocalFormatTime(kEnUs);  // makes fr_FR the default
  EXPECT_EQ(DateFormat::defaultLocale(), kFrFr);
  EXPECT_EQ(getLocalFormatDateTimeUser1(kEnUs).format(tuesday_), "mardi 5 mars 2024");

  // The default is put back before each getter, so that a change seen afterwards can come only
  // from that getter.
  DateFormat::setDefaultLocale(kEnUs);
  getLocalFormatDate(kEnUs);
  EXPECT_EQ(DateFormat::defaultLocale(), kFrFr);

  DateFormat::setDefaultLocale(kEnUs);
  EXPECT_EQ(getLocalFormatDateTimeUser1(kFrFr).format(tuesday_), "mardi 5 mars 2024");
  DateFormat::setDefaultLocale(kEnUs);
  getLocalFullFormatDateTime(kEnUs);
  EXPECT_EQ(DateFormat::defaultLocale(), kEnUs);
}

TEST(DayData, MondayFirst) {
  EXPECT_EQ(dayData().size(), 7u);
  EXPECT_EQ(dayData().at("1"), "Lun");
  EXPECT_EQ(dayData().at("7"), "Dim");
}

// Rounding goes by the decimal amount: 2 * (375 * 1.1925) is 894.375 on paper and must give
// 894.38, though the double lies just below. An amount that rounds to zero loses its minus sign.
TEST(PrintPrice, PlainAndFullForms) {
  struct Row {
    double amount;
    std::optional<std::string> currency;
    bool full;
    const char* text;
  };
  // The French format groups with a narrow no-break space and puts a
  // no-break space before the symbol.
  const Row rows[] = {
      {1500, std::nullopt, false, "1500.00 XFA"},
      {1500, "", false, "1500.00 XFA"},
      {12.5, "EUR", false, "12.50 EUR"},
      {-3, "EUR", false, "-3.00 EUR"},
      {1234567.891, "XAF", false, "1234567.89 XAF"},
      {0.005, "EUR", false, "0.01 EUR"},
      {2.675, "EUR", false, "2.68 EUR"},  // the decimal value, not the binary 2.67499...
      {2 * (375 * 1.1925), "XAF", false, "894.38 XAF"},  // 894.3749999999999
      {-0.001, "EUR", false, "0.00 EUR"},
      {894.375, "EUR", true, "894,38\u00a0€"},
      {2 * (375 * 1.1925), "EUR", true, "894,38\u00a0€"},
      {12.5, "EUR", true, "12,50\u00a0€"},
      {1500, "EUR", true, "1\u202f500,00\u00a0€"},
      {-3, "USD", true, "-3,00\u00a0$US"},
      {1500, std::nullopt, true, "1\u202f500,00\u00a0XFA"},
      {1500, "XAF", true, "1\u202f500,00\u00a0FCFA"},
      {12000, "FCFA", true, "12\u202f000,00\u00a0FCFA"},  // a first structure's code: XAF's format
      {1500, "EURO", true, "1500.00 EURO"},  // not a currency code: plain form
  };
  for (const Row& r : rows) {
    EXPECT_EQ(printPrice(r.amount, r.currency, {.full = r.full}), r.text)
        << r.amount << " " << r.currency.value_or("(none)") << " " << r.full;
  }
}

TEST(PrintPrice, ReadsTheCurrentStructuresCurrency) {
  EXPECT_EQ(printPrice(1500), "1500.00 XFA");
  auto session = std::make_shared<SessionValues>();
  session->currency = "EUR";
  ServiceLocator::instance().put<SessionView>(session);
  EXPECT_EQ(printPrice(12.5), "12.50 EUR");
  // The locator outlives the test. A session left in it would still supply EUR to later calls that
  // name no currency.
  ServiceLocator::instance().remove<SessionView>();
}

}  // namespace
}  // namespace zelvora
