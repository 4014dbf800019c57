#include "output/documents/document_rates.h"

#include <cmath>

namespace zelvora::output {

std::optional<double> saleTaxRate(const Facture& facture) {
  if (!facture.equipements || !facture.montantTotal || !facture.montantTotalHt) return std::nullopt;
  double taxedBeforeTax = 0;
  for (const auto& item : *facture.equipements) {
    if (!item) continue;
    const price::Line line = price::lineOf(*item);
    if (!price::isTaxed(line)) continue;
    if (!line.margeProduit) return std::nullopt;  // the margin used is not known
    taxedBeforeTax += price::lineTotalBeforeTax(line, price::Rates{});
  }
  if (price::toCents(taxedBeforeTax) <= 0) return std::nullopt;
  const double withTax = *facture.montantTotal + facture.remise.value_or(0);
  const double rate = (withTax - *facture.montantTotalHt) / taxedBeforeTax * 100;
  if (!std::isfinite(rate) || rate < -1e-9) return std::nullopt;
  // Away from the noise of the stored sums.
  return std::round(rate * 1e6) / 1e6;
}

price::Rates documentRates(const Facture& facture, const price::Rates& current) {
  price::Rates rates = current;
  if (const auto tva = saleTaxRate(facture)) rates.tva = *tva;
  return rates;
}

std::vector<EquipementEmbedded> linesOf(const record::RefList<EquipementEmbedded>& list) {
  std::vector<EquipementEmbedded> lines;
  if (!list) return {EquipementEmbedded{}};
  for (const auto& item : *list) lines.push_back(item ? *item : EquipementEmbedded{});
  return lines;
}

}  // namespace zelvora::output
