#pragma once

// Invoices as a reprint finds them, for the benchmarks of the reprint's cost.

#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "domain/models/facture.h"
#include "domain/prices/price_rules.h"

namespace zelvora::bench {

enum Shape { kSale, kWholeCent, kNoRate, kCentAbove };

// kSale: priced and stored as the checkout does, at 19.25 %. kWholeCent: as
// earlier versions stored an invoice, unrounded: 5 units a line at a price on
// a half cent (7.505), 20 %, each line's amount to the cent; no rate gives
// the total back with the lines rounded as a sale rounds them. kNoRate: the
// same, cheaper, stored a cent above what any rate with two or three decimals
// gives back at 200 lines (with fewer, one with two or three does).
// kCentAbove: 5 units a line at a price on a half cent (3.005 and up), priced
// and stored as the checkout does at 20 %, its total a cent above: a sale's
// lines of 5 units add up to a multiple of 5 cents, and the stored total
// before tax is the sale's, so no rate gives it back, whatever the lines.
inline Facture reprinted(Shape shape, int lines) {
  Facture f;
  f.reference = "BENCH-02";
  f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  std::vector<price::Line> priced;
  double withTax = 0;
  double beforeTax = 0;
  std::int64_t cents = 0;  // the lines' total, unrounded, in cents
  for (int n = 0; n < lines; ++n) {
    auto item = std::make_shared<EquipementEmbedded>();
    item->name = fmt::format("Article numero {}", n);
    item->equipementType = EquipementType::PRODUIT;
    if (shape == kCentAbove) {
      item->prix = static_cast<double>(300 + (37 * n) % 300) / 100 + 0.005;
      item->margeProduit = 0.0;
      item->qteSelectionne = 5;
    } else if (shape == kSale) {
      item->prix = 1000 + 37 * n;
      item->margeProduit = 10.0;
      item->qteSelectionne = n % 7 + 1;
    } else {
      std::int64_t price = (shape == kWholeCent ? 750 : 300) + (37 * n) % 300;
      // A line rounded as a sale rounds is 5 times its unit price: a total
      // that is not a multiple of 5 cents is none of them.
      const std::int64_t off = shape == kNoRate ? 1 : 0;
      if (n + 1 == lines && (cents + 6 * price + 3 + off) % 5 == 0) ++price;
      cents += 6 * price + 3;
      item->prix = static_cast<double>(price) / 100 + 0.005;
      item->margeProduit = 0.0;
      item->qteSelectionne = 5;
      beforeTax += *item->prix * 5;
      withTax += *item->prix * 5 * 1.2;
    }
    f.equipements->push_back(item);
    priced.push_back(price::lineOf(*item));
  }
  if (shape == kSale || shape == kCentAbove) {
    const price::Rates rates = shape == kSale ? price::Rates{10.0, 19.25, 0.0}
                                              : price::Rates{0.0, 20.0, 0.0};
    const price::Sale sale = price::saleOf(priced, rates, std::nullopt, 0);
    f.montantTotal = sale.montantTotal + (shape == kCentAbove ? 0.01 : 0);
    f.montantTotalHt = sale.totals.beforeTax;
  } else {
    f.montantTotal = withTax + (shape == kNoRate ? 0.01 : 0);
    f.montantTotalHt = beforeTax;
  }
  f.remise = 0.0;
  return f;
}

}  // namespace zelvora::bench
