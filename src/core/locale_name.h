#pragma once

#include <string>
#include <string_view>

namespace zelvora {

// A locale as a language code and an optional country code ("en", "US").
struct LocaleName {
  std::string language;
  std::string country;

  // "en_US", "en-US" or "en"; deprecated codes are replaced by their current
  // form ("iw" by "he", "ZR" by "CD", "FX" by "FR").
  static LocaleName parse(std::string_view text);
  static LocaleName of(std::string language, std::string country = {});

  // "en_US", or "en" without a country.
  std::string toString() const;

  friend bool operator==(const LocaleName&, const LocaleName&) = default;
};

// The current form of a deprecated ISO language or country code; the code
// itself otherwise.
std::string currentLanguageCode(std::string_view language);
std::string currentCountryCode(std::string_view country);

}  // namespace zelvora
