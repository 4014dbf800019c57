/*
 * Turns date-times into text from a pattern and a locale. The constructor copies the day and month
 * names out of ICU once, so format() only walks the pattern and picks from those arrays. The
 * factories further down choose the pattern and locale. Several of them also write the
 * process-wide default locale, which getLocalFormatDateTimeUser1 reads back, so what that one
 * returns can depend on which factory ran before it.
 */
#include "presentation/core/date_format.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <fmt/format.h>

#include <cstdlib>
#include <stdexcept>

#include "core/translation_store.h"

namespace zelvora {
namespace {

LocaleName french() { return LocaleName::of("fr", "FR"); }
LocaleName english() { return LocaleName::of("en", "US"); }

LocaleName& defaultLocaleSlot() {
  static LocaleName locale = LocaleName::of("en", "US");
  return locale;
}

// Entries at or past `count` become empty strings, so a short ICU array is not read beyond its
// end.
template <std::size_t N>
void copyNames(const icu::UnicodeString* names, int32_t count, int32_t first,
               std::array<std::string, N>& out) {
  for (std::size_t i = 0; i < N; ++i) {
    const auto at = first + static_cast<int32_t>(i);
    // toUTF8String appends, so the slot has to be emptied first.
    out[i].clear();
    if (at < count) names[at].toUTF8String(out[i]);
  }
}

// ICU numbers weekdays from Sunday = 1; ours run from Monday = 1.
void copyDays(const icu::UnicodeString* names, int32_t count, std::array<std::string, 7>& out) {
  for (std::size_t i = 0; i < 7; ++i) {
    // i = 0 (Monday) reads names[2], i = 5 (Saturday) reads names[7], and i = 6 (Sunday) goes back
    // to names[1].
    const auto at = static_cast<int32_t>(i == 6 ? 1 : i + 2);
    out[i].clear();
    if (at < count) names[at].toUTF8String(out[i]);
  }
}

// Pads to at least `width` and never cuts: 5 at width 2 gives "05", 2024 at width 1 stays "2024".
// The sign is not counted, so -5 at width 2 gives "-05".
std::string padded(long value, std::size_t width) {
  std::string digits = std::to_string(std::labs(value));
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

bool countryIsFr(const LocaleName& locale) { return currentCountryCode(locale.country) == "FR"; }

LocaleName screenLocale() {
  return TranslationStore::instance().locale().value_or(english());
}

}  // namespace

DateFormat::DateFormat(std::string pattern, LocaleName locale)
    : pattern_(std::move(pattern)), locale_(std::move(locale)) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale icuLocale(locale_.language.c_str(), locale_.country.c_str());
  const icu::DateFormatSymbols symbols(icuLocale, status);
  // ICU's fallback warnings do not count as failures, so a locale served by fallback names is
  // accepted; only a real error throws.
  if (U_FAILURE(status)) {
    throw std::runtime_error("no date symbols for " + locale_.toString());
  }
  using S = icu::DateFormatSymbols;
  int32_t count = 0;
  // The returned array belongs to `symbols`, which ends with the constructor, so the names are
  // copied at once.
  const icu::UnicodeString* names = symbols.getWeekdays(count, S::FORMAT, S::ABBREVIATED);
  copyDays(names, count, shortDays_);
  names = symbols.getWeekdays(count, S::FORMAT, S::WIDE);
  copyDays(names, count, longDays_);
  names = symbols.getMonths(count, S::FORMAT, S::ABBREVIATED);
  copyNames(names, count, 0, shortMonths_);
  names = symbols.getMonths(count, S::FORMAT, S::WIDE);
  copyNames(names, count, 0, longMonths_);
}

std::string DateFormat::format(const DateTime& dateTime) const {
  const DateTimeFields f = dateTime.fields();
  std::string out;
  bool nameEndsWithDot = false;
  // Each pass takes one run of n equal characters, so "yyyy" is one field and the index moves on
  // by at least one.
  for (std::size_t i = 0; i < pattern_.size();) {
    const char c = pattern_[i];
    std::size_t n = 1;
    while (i + n < pattern_.size() && pattern_[i + n] == c) ++n;
    // "E." after a short name that ends with its own dot ("mer.") adds none.
    const bool afterDottedName = nameEndsWithDot;
    // The flag lasts for one run only: in "E ." the space clears it and the dot is printed.
    nameEndsWithDot = false;
    switch (c) {
      case 'E': {
        // Needs a weekday from 1 (Monday) to 7. Five letters give the full name here, where ICU's
        // own patterns would give the narrow one.
        const std::string& name =
            (n >= 4 ? longDays_ : shortDays_)[static_cast<std::size_t>(f.weekday - 1)];
        out += name;
        nameEndsWithDot = !name.empty() && name.back() == '.';
        break;
      }
      case '.':
        out.append(afterDottedName ? n - 1 : n, c);
        break;
      case 'd':
        out += padded(f.day, n);
        break;
      case 'M':
        if (n >= 4) {
          out += longMonths_[static_cast<std::size_t>(f.month - 1)];
        } else if (n == 3) {
          out += shortMonths_[static_cast<std::size_t>(f.month - 1)];
        } else {
          out += padded(f.month, n);
        }
        break;
      case 'y':
        // The second remainder keeps negative years within 0-99: 2024 gives 24, 1905 gives "05",
        // -1 gives 99.
        out += n == 2 ? padded(((f.year % 100) + 100) % 100, 2) : padded(f.year, n);
        break;
      case 'H':
        out += padded(f.hour, n);
        break;
      case 'm':
        out += padded(f.minute, n);
        break;
      case 's':
        out += padded(f.second, n);
        break;
      default:
        out.append(n, c);
        break;
    }
    i += n;
  }
  return out;
}

LocaleName DateFormat::defaultLocale() { return defaultLocaleSlot(); }

void DateFormat::setDefaultLocale(LocaleName locale) { defaultLocaleSlot() = std::move(locale); }

DateFormat getLocalFormatDateTime1() { return DateFormat("E. d MMMM yyyy", french()); }

DateFormat getLocalFullFormatDateTime1() { return DateFormat("E. d MMMM yyyy HH:mm", french()); }

DateFormat getLongFormatDate1() { return DateFormat("EEEEE d MMMM yyyy", french()); }

DateFormat getLocalFullFormatDateTime() { return getLocalFullFormatDateTime(screenLocale()); }

DateFormat getLocalFullFormatDateTime(const LocaleName& screen) {
  if (countryIsFr(screen)) DateFormat::setDefaultLocale(french());
  return DateFormat("E. d MMMM yyyy HH:mm", countryIsFr(screen) ? french() : english());
}

DateFormat getLocalFormatDateTimeUser1() { return getLocalFormatDateTimeUser1(screenLocale()); }

DateFormat getLocalFormatDateTimeUser1(const LocaleName& screen) {
  if (countryIsFr(screen)) DateFormat::setDefaultLocale(french());
  // For a country other than FR the default stays as earlier calls left it: en_US at start, French
  // once getLocalFormatTime has run.
  return DateFormat("EEEEE d MMMM yyyy", DateFormat::defaultLocale());
}

DateFormat getLocalFormatTime() { return getLocalFormatTime(screenLocale()); }

DateFormat getLocalFormatTime(const LocaleName&) {
  DateFormat::setDefaultLocale(french());
  return DateFormat("HH:mm", french());
}

DateFormat getLocalFormatDate() { return getLocalFormatDate(screenLocale()); }

DateFormat getLocalFormatDate(const LocaleName& screen) {
  DateFormat::setDefaultLocale(french());
  // The pattern holds digits only, so the locale chosen shows in locale() and not in the text.
  return DateFormat("dd/MM/yyyy", countryIsFr(screen) ? french() : english());
}

// Built on the first call and shared from then on; keys other than "1" to "7" are absent, so look
// them up with find().
const std::map<std::string, std::string>& dayData() {
  static const std::map<std::string, std::string> days{
      {"1", "Lun"}, {"2", "Mar"}, {"3", "Mer"}, {"4", "Jeu"},
      {"5", "Ven"}, {"6", "Sam"}, {"7", "Dim"}};
  return days;
}

}  // namespace zelvora
