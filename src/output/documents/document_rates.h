#pragma once

#include <optional>

#include "domain/models/facture.h"
#include "domain/prices/price_rules.h"

namespace zelvora::output {

// The margin the lines without their own were sold at (a sale stores every
// line's margin; older invoices may not), read from the stored total before
// tax. None when the invoice has no such line or no stored total.
std::optional<double> saleMarginRate(const Facture& facture);

// The tax rate an invoice's prices were computed with, when its stored totals
// tell it: the taxed lines, priced with their margins at the sale, give the
// difference between the totals with and before tax. The lines being rounded
// to the cent, that is a rate that gives the stored total again: `likely`
// when it does, else the one with the fewest decimals.
std::optional<double> saleTaxRate(const Facture& facture,
                                  std::optional<double> likely = std::nullopt);

// The rates an invoice's lines are priced with wherever it is shown (card,
// ticket, A4): the sale's margin and tax rate where the invoice tells them,
// today's structure rates only where it cannot. A line's own margin always
// wins over the structure's.
price::Rates documentRates(const Facture& facture, const price::Rates& current);

// The invoice's item lines; a missing list counts as one empty line.
std::vector<EquipementEmbedded> linesOf(const record::RefList<EquipementEmbedded>& list);

}  // namespace zelvora::output
