#pragma once

#include <string>
#include <vector>

namespace zelvora {

// One currency as the picker offers it.
struct Currency {
  std::string code;  // ISO 4217 ("XAF"), or "FCFA"
  std::string name;  // its French name, "franc CFA (BEAC)"
  std::string flag;  // the two-letter code of the country whose flag it shows; may be empty

  friend bool operator==(const Currency&, const Currency&) = default;
};

// The code "FCFA" that a first structure is given: the franc CFA of Central
// Africa, offered beside its ISO code "XAF".
inline constexpr const char* kFrancCfaCode = "FCFA";

// The currencies in use, from the locale data, and "FCFA" ("Franc CFA"),
// sorted by name; each with the country that issues it ("EU" for the euro),
// or the first country using it.
const std::vector<Currency>& allCurrencies();

// The ISO 4217 code of a stored currency code, for its format: "FCFA" is
// "XAF"; any other code is returned as it is.
std::string isoCurrencyCode(const std::string& code);

// The currencies whose code, name or country contains `text`, ignoring case
// and accents; all for the empty text.
std::vector<Currency> searchCurrencies(const std::vector<Currency>& list, const std::string& text);

}  // namespace zelvora
