#include "presentation/core/print_price.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <fmt/format.h>

#include <cmath>
#include <memory>

#include "infrastructure/session/session_view.h"

namespace zelvora {
namespace {

std::string plainAmount(double amount) {
  if (std::isnan(amount)) return "NaN";
  if (std::isinf(amount)) return amount > 0 ? "Infinity" : "-Infinity";
  return fmt::format("{:.2f}", amount);
}

bool isCurrencyCode(const std::string& code) {
  if (code.size() != 3) return false;
  for (char c : code) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

std::optional<std::string> frenchCurrency(double amount, const std::string& code) {
  if (!std::isfinite(amount) || !isCurrencyCode(code)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(
      icu::NumberFormat::createCurrencyInstance(icu::Locale("fr", "FR"), status));
  if (U_FAILURE(status) || !format) return std::nullopt;
  UChar iso[4] = {};
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = code[i];
    iso[i] = static_cast<UChar>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  format->setCurrency(iso, status);
  if (U_FAILURE(status)) return std::nullopt;
  format->setMinimumFractionDigits(2);
  format->setMaximumFractionDigits(2);
  icu::UnicodeString text;
  format->format(amount, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string printPrice(double amount, const std::optional<std::string>& currencyCode,
                       PriceOptions options) {
  const std::string code = currencyCode && !currencyCode->empty() ? *currencyCode : "XFA";
  if (options.full) {
    if (auto text = frenchCurrency(amount, code)) return *text;
  }
  return plainAmount(amount) + " " + code;
}

std::string printPrice(double amount, PriceOptions options) {
  return printPrice(amount, SessionView::current().currencyCode(), options);
}

}  // namespace zelvora
