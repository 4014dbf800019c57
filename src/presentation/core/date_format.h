#pragma once

#include <array>
#include <map>
#include <string>

#include "core/date_time.h"
#include "core/locale_name.h"

namespace zelvora {

// Turns a date-time into text with a pattern, in the zone of the date-time:
// E the abbreviated day name (EEEE and more: the full name), d the day of the
// month (dd: two digits), M the month (MM: two digits, MMM the abbreviated
// name, MMMM and more the full name), yyyy the year (yy: its last two
// digits), HH the hour 00-23, mm the minutes, ss the seconds. Any other
// character is printed unchanged, except a "." right after a day name that
// already ends with one ("mer." in French). Names come from the locale's date
// symbols.
class DateFormat {
 public:
  DateFormat(std::string pattern, LocaleName locale);

  std::string format(const DateTime& dateTime) const;

  const std::string& pattern() const { return pattern_; }
  const LocaleName& locale() const { return locale_; }

  // The process-wide default locale of date formats; en_US at start.
  static LocaleName defaultLocale();
  static void setDefaultLocale(LocaleName locale);

 private:
  std::string pattern_;
  LocaleName locale_;
  std::array<std::string, 7> shortDays_;  // Monday first
  std::array<std::string, 7> longDays_;
  std::array<std::string, 12> shortMonths_;
  std::array<std::string, 12> longMonths_;
};

// "E. d MMMM yyyy" in French.
DateFormat getLocalFormatDateTime1();
// "E. d MMMM yyyy HH:mm" in French.
DateFormat getLocalFullFormatDateTime1();
// "EEEEE d MMMM yyyy" in French.
DateFormat getLongFormatDate1();

// The four below take the screen's locale (the translation store's current
// locale when none is given) and look at its country, deprecated codes
// replaced (FX counts as FR).

// "E. d MMMM yyyy HH:mm" in French when the country is FR (which also makes
// fr_FR the default locale), else in English.
DateFormat getLocalFullFormatDateTime();
DateFormat getLocalFullFormatDateTime(const LocaleName& screenLocale);
// "EEEEE d MMMM yyyy" in the default locale, made fr_FR first when the
// country is FR.
DateFormat getLocalFormatDateTimeUser1();
DateFormat getLocalFormatDateTimeUser1(const LocaleName& screenLocale);
// "HH:mm" in French; makes fr_FR the default locale.
DateFormat getLocalFormatTime();
DateFormat getLocalFormatTime(const LocaleName& screenLocale);
// "dd/MM/yyyy" in French when the country is FR, else in English; makes
// fr_FR the default locale.
DateFormat getLocalFormatDate();
DateFormat getLocalFormatDate(const LocaleName& screenLocale);

// Short French day names keyed by the weekday number as text, "1" Monday.
const std::map<std::string, std::string>& dayData();

}  // namespace zelvora
