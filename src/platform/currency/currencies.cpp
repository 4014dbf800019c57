/*
 * Builds the list of currencies from ICU's locale data and searches it. The first call of
 * allCurrencies() joins ICU's countries with its currency codes, gives each entry a name and a
 * flag, adds the FCFA entry and sorts; later calls return the same list. A search folds both the
 * wanted text and the fields it compares, so accents and case play no part.
 */
#include "platform/currency/currencies.h"

#include <QString>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ucurr.h>
#include <unicode/uenum.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <map>
#include <memory>

namespace zelvora {
namespace {

// Decomposes the text so that an accent becomes a mark of its own, then drops the marks and lowers
// the rest: "Cédi" gives "cedi".
QString folded(const QString& text) {
  QString out;
  for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
    if (c.category() != QChar::Mark_NonSpacing) out += c.toLower();
  }
  return out;
}

// Currency code -> the countries that use it today, in the locale data's order.
std::map<std::string, std::vector<std::string>> countriesByCurrency() {
  std::map<std::string, std::vector<std::string>> out;
  for (const char* const* country = uloc_getISOCountries(); *country != nullptr; ++country) {
    // ICU reads the currency from the region of a locale, so the language is left undetermined:
    // "CM" is asked as "und_CM".
    const std::string locale = std::string("und_") + *country;
    UChar buffer[4] = {};
    UErrorCode status = U_ZERO_ERROR;
    // The buffer holds three letters and the terminator; a failure or any other length skips the
    // country.
    const int32_t length = ucurr_forLocale(locale.c_str(), buffer, 4, &status);
    if (U_FAILURE(status) || length != 3) continue;
    std::string code;
    for (int i = 0; i < 3; ++i) code += static_cast<char>(buffer[i]);
    out[code].push_back(*country);
  }
  return out;
}

// Prefers the country whose code begins the currency code: "USD" gives "US" when that country uses
// it. "XAF" has no user "XA", so it takes the first of its countries. The euro is answered
// beforehand, as it would otherwise show one member's flag.
std::string flagFor(const std::string& code, const std::vector<std::string>& countries) {
  if (code == "EUR") return "EU";
  const std::string prefix = code.substr(0, 2);
  if (std::find(countries.begin(), countries.end(), prefix) != countries.end()) return prefix;
  return countries.empty() ? std::string() : countries.front();
}

// The currency's long name in the language, or nothing when the locale data
// has none of its own (ICU then gives the code back).
QString nameIn(const UChar* isoText, const char* language) {
  UBool isChoice = false;
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  const UChar* name = ucurr_getName(isoText, language, UCURR_LONG_NAME, &isChoice, &length, &status);
  if (U_FAILURE(status) || name == nullptr || status == U_USING_DEFAULT_WARNING) return {};
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(name), length);
  return text == QString::fromUtf16(reinterpret_cast<const char16_t*>(isoText), 3) ? QString()
                                                                                     : text;
}

std::vector<Currency> load() {
  const auto countries = countriesByCurrency();
  std::vector<Currency> list;
  UErrorCode status = U_ZERO_ERROR;
  UEnumeration* codes = ucurr_openISOCurrencies(UCURR_COMMON | UCURR_NON_DEPRECATED, &status);
  if (U_FAILURE(status)) return list;
  const char* code = nullptr;
  int32_t length = 0;
  while ((code = uenum_next(codes, &length, &status)) != nullptr && U_SUCCESS(status)) {
    const std::string iso(code, static_cast<std::size_t>(length));
    const auto users = countries.find(iso);
    if (users == countries.end()) continue;  // no country uses it today
    UChar isoText[4] = {};
    // ucurr_getName() wants a terminated UChar string, so the code is widened letter by letter and
    // the fourth element stays zero.
    for (int i = 0; i < 3 && i < length; ++i) isoText[i] = static_cast<UChar>(code[i]);
    // The French name, else the English one, else the code.
    QString text = nameIn(isoText, "fr");
    if (text.isEmpty()) text = nameIn(isoText, "en");
    if (text.isEmpty()) text = QString::fromStdString(iso);
    list.push_back(Currency{iso, text.toStdString(), flagFor(iso, users->second)});
  }
  uenum_close(codes);
  // FCFA is not an ISO code, so the enumeration does not give it; the sort below moves it among
  // the other names.
  list.push_back(Currency{kFrancCfaCode, "Franc CFA", "CM"});
  // In the French order of the names, whatever the machine's locale.
  UErrorCode collatorStatus = U_ZERO_ERROR;
  const std::unique_ptr<icu::Collator> french(
      icu::Collator::createInstance(icu::Locale::getFrench(), collatorStatus));
  if (U_SUCCESS(collatorStatus) && french) {
    // Entries whose names compare equal keep the order they were added in. Without a collator the
    // list stays in ICU's order, with FCFA last.
    std::stable_sort(list.begin(), list.end(), [&](const Currency& a, const Currency& b) {
      UErrorCode status = U_ZERO_ERROR;
      return french->compareUTF8(a.name, b.name, status) == UCOL_LESS;
    });
  }
  return list;
}

}  // namespace

const std::vector<Currency>& allCurrencies() {
  static const std::vector<Currency> list = load();
  return list;
}

std::string isoCurrencyCode(const std::string& code) {
  return code == kFrancCfaCode ? "XAF" : code;
}

std::vector<Currency> searchCurrencies(const std::vector<Currency>& list, const std::string& text) {
  const QString wanted = folded(QString::fromStdString(text).trimmed());
  if (wanted.isEmpty()) return list;
  std::vector<Currency> out;
  for (const Currency& c : list) {
    // Code and name may match in part, but the flag must match as a whole: "cm" finds the entries
    // flagged "CM", while "c" finds none by its flag.
    if (folded(QString::fromStdString(c.code)).contains(wanted) ||
        folded(QString::fromStdString(c.name)).contains(wanted) ||
        folded(QString::fromStdString(c.flag)) == wanted) {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace zelvora
