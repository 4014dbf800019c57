/*
 * Normalizes locale codes so that retired language and country codes compare equal to their
 * current ones. Parsing cuts the text in two and hands both halves to the factory, which looks
 * each up in its own table. The lookup is exact and case-sensitive: "iw" becomes "he", while "IW"
 * passes through as given, and so does an empty country.
 */
#include "core/locale_name.h"

#include <array>
#include <utility>

namespace zelvora {
namespace {

using Replacement = std::pair<std::string_view, std::string_view>;

constexpr std::array<Replacement, 5> kLanguages{{
    {"in", "id"},
    {"iw", "he"},
    {"ji", "yi"},
    {"jw", "jv"},
    {"mo", "ro"},
}};

constexpr std::array<Replacement, 6> kCountries{{
    {"BU", "MM"},
    {"DD", "DE"},
    {"FX", "FR"},
    {"TP", "TL"},
    {"YD", "YE"},
    {"ZR", "CD"},
}};

template <std::size_t N>
std::string replaced(std::string_view code, const std::array<Replacement, N>& table) {
  for (const auto& [old, current] : table) {
    if (code == old) return std::string(current);
  }
  return std::string(code);
}

}  // namespace

std::string currentLanguageCode(std::string_view language) {
  return replaced(language, kLanguages);
}

std::string currentCountryCode(std::string_view country) { return replaced(country, kCountries); }

LocaleName LocaleName::of(std::string language, std::string country) {
  return LocaleName{currentLanguageCode(language), currentCountryCode(country)};
}

LocaleName LocaleName::parse(std::string_view text) {
  // Only the first separator cuts, so "zh_Hant_TW" gives language "zh" and country "Hant_TW".
  const auto cut = text.find_first_of("_-");
  if (cut == std::string_view::npos) return of(std::string(text));
  return of(std::string(text.substr(0, cut)), std::string(text.substr(cut + 1)));
}

std::string LocaleName::toString() const {
  return country.empty() ? language : language + "_" + country;
}

}  // namespace zelvora
