#include "output/documents/document_rates.h"

#include <cmath>

namespace zelvora::output {
namespace {

// Away from the noise of the stored sums.
double rateRounded(double rate) { return std::round(rate * 1e6) / 1e6; }

}  // namespace

std::optional<double> saleMarginRate(const Facture& facture) {
  if (!facture.equipements || !facture.montantTotalHt) return std::nullopt;
  double withOwnMargin = 0;
  double withoutMargin = 0;  // quantity x purchase price of the lines without their own margin
  for (const auto& item : *facture.equipements) {
    if (!item) continue;
    const price::Line line = price::lineOf(*item);
    if (line.margeProduit) {
      withOwnMargin += price::lineTotalBeforeTax(line, price::Rates{});
    } else {
      withoutMargin += price::lineTotalBeforeTax(line, price::Rates{});
    }
  }
  if (price::toCents(withoutMargin) <= 0) return std::nullopt;
  const double rate = (*facture.montantTotalHt - withOwnMargin - withoutMargin) / withoutMargin * 100;
  if (!std::isfinite(rate)) return std::nullopt;
  return rateRounded(rate);
}

std::optional<double> saleTaxRate(const Facture& facture, std::optional<double> likely) {
  if (!facture.equipements || !facture.montantTotal || !facture.montantTotalHt) return std::nullopt;
  std::optional<double> margin;
  bool marginAsked = false;
  double taxedBeforeTax = 0;
  for (const auto& item : *facture.equipements) {
    if (!item) continue;
    const price::Line line = price::lineOf(*item);
    if (!price::isTaxed(line)) continue;
    if (!line.margeProduit && !marginAsked) {
      margin = saleMarginRate(facture);
      marginAsked = true;
    }
    if (!line.margeProduit && !margin) return std::nullopt;  // the margin used is not known
    taxedBeforeTax += price::lineTotalBeforeTax(line, price::Rates{margin, std::nullopt, std::nullopt});
  }
  if (price::toCents(taxedBeforeTax) <= 0) return std::nullopt;
  const double withTax = *facture.montantTotal + facture.remise.value_or(0);
  const double rate = (withTax - *facture.montantTotalHt) / taxedBeforeTax * 100;
  if (!std::isfinite(rate) || rate < -1e-9) return std::nullopt;
  // The lines' amounts are rounded to the cent, so the totals tell the rate
  // only nearly: the likely rate when it gives the stored total again, else
  // the shortest rate that does.
  std::vector<price::Line> lines;
  for (const auto& item : *facture.equipements) {
    if (item) lines.push_back(price::lineOf(*item));
  }
  const auto reproduces = [&](double tva) {
    return tva >= 0 &&
           price::compareCents(price::totalsOf(lines, price::Rates{margin, tva, std::nullopt}).withTax,
                               withTax) == 0;
  };
  if (likely && reproduces(*likely)) return *likely;
  for (const double scale : {1.0, 10.0, 100.0, 1000.0, 10000.0}) {
    const double candidate = std::round(rate * scale) / scale;
    if (reproduces(candidate)) return candidate;
  }
  return rateRounded(rate);
}

price::Rates documentRates(const Facture& facture, const price::Rates& current) {
  price::Rates rates = current;
  if (const auto margin = saleMarginRate(facture)) rates.margeProduit = *margin;
  if (const auto tva = saleTaxRate(facture, current.tva)) rates.tva = *tva;
  return rates;
}

std::vector<EquipementEmbedded> linesOf(const record::RefList<EquipementEmbedded>& list) {
  std::vector<EquipementEmbedded> lines;
  if (!list) return {EquipementEmbedded{}};
  for (const auto& item : *list) lines.push_back(item ? *item : EquipementEmbedded{});
  return lines;
}

}  // namespace zelvora::output
