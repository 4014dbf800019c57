/*
 * Turns amounts into text, either plain with the currency code behind or in ICU's French currency
 * format. The full form goes through frenchCurrency(), which checks the code and borrows a cached
 * formatter; whenever that yields nothing, printPrice() falls back to the plain form, so a caller
 * gets a text in either case. The overload without a currency takes it from the current session.
 */
#include "presentation/core/print_price.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>
#include <unordered_map>

#include "core/number_text.h"
#include "infrastructure/session/session_view.h"
#include "platform/currency/currencies.h"

namespace zelvora {
namespace {

// Three ASCII letters in either case; the explicit ranges keep the test independent of the C
// locale. frenchCurrencyFormat() relies on it when it reads exactly three characters.
bool isCurrencyCode(const std::string& code) {
  if (code.size() != 3) return false;
  for (char c : code) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

// The French currency format of `code` (upper case), made once per thread
// and code: making one reads the locale's data and costs far more than a
// format. Null when the code has none.
icu::NumberFormat* frenchCurrencyFormat(const std::string& code) {
  thread_local std::unordered_map<std::string, std::unique_ptr<icu::NumberFormat>> formats;
  // The map owns the formatter and nothing is erased from it, so the pointer stays good until the
  // thread ends. It must not be handed to another thread.
  if (auto found = formats.find(code); found != formats.end()) return found->second.get();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(
      icu::NumberFormat::createCurrencyInstance(icu::Locale("fr", "FR"), status));
  // A failure is not cached, so the next call for that code tries again.
  if (U_FAILURE(status) || !format) return nullptr;
  // Three letters and the closing zero that setCurrency() expects.
  UChar iso[4] = {};
  for (std::size_t i = 0; i < 3; ++i) iso[i] = static_cast<UChar>(code[i]);
  format->setCurrency(iso, status);
  if (U_FAILURE(status)) return nullptr;
  format->setMinimumFractionDigits(2);
  format->setMaximumFractionDigits(2);
  format->setRoundingMode(icu::NumberFormat::kRoundHalfUp);
  return formats.emplace(code, std::move(format)).first->second.get();
}

std::optional<std::string> frenchCurrency(double amount, const std::string& stored) {
  // One currency, one format, whichever code it was stored with.
  const std::string code = isoCurrencyCode(stored);
  // NaN and infinities are turned away here and end up in the plain form.
  if (!std::isfinite(amount) || !isCurrencyCode(code)) return std::nullopt;
  std::string upper = code;
  // Upper case makes the cache key unique: "eur" and "EUR" would otherwise build two formatters.
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  const icu::NumberFormat* format = frenchCurrencyFormat(upper);
  if (!format) return std::nullopt;
  icu::UnicodeString text;
  format->format(roundedToCents(amount), text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string printPrice(double amount, const std::optional<std::string>& currencyCode,
                       PriceOptions options) {
  // An empty code is treated like an absent one.
  const std::string code = currencyCode && !currencyCode->empty() ? *currencyCode : "XFA";
  if (options.full) {
    if (auto text = frenchCurrency(amount, code)) return *text;
  }
  // The code is written as it was given, not in the normalised form used for the full format.
  return centsText(amount) + " " + code;
}

QString plainAmount(double amount) { return QString::fromStdString(centsText(amount)); }

std::string printAmount(double amount) { return centsText(amount); }

std::string printPrice(double amount, PriceOptions options) {
  // The session is read at each call, so a change of currency shows in the next text.
  return printPrice(amount, SessionView::current().currencyCode(), options);
}

}  // namespace zelvora
