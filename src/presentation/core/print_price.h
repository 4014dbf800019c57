#pragma once

#include <QString>
#include <optional>
#include <string>

namespace zelvora {

struct PriceOptions {
  // The French currency format with that currency's own symbol.
  bool full = false;
};

// The text of an amount of money in the current structure's currency.
// Plain: two decimals with a point, no grouping, a blank and the currency
// code, "XFA" when the structure has none ("1500.00 XFA", "-3.00 EUR").
// Full: the French currency format with two decimals and the currency's
// symbol where one is known ("1 500,00 €"), else its code.
std::string printPrice(double amount, PriceOptions options = {});
std::string printPrice(double amount, const std::optional<std::string>& currencyCode,
                       PriceOptions options = {});
// The amount alone, to the cent as printPrice writes it ("894.38"): the
// figures of fields, tables and panes.
QString plainAmount(double amount);
// The plain form's number alone, without the currency ("1500.00").
std::string printAmount(double amount);

}  // namespace zelvora
