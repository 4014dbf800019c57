#pragma once

#include <optional>

#include "domain/models/facture.h"
#include "domain/prices/price_rules.h"

namespace zelvora::output {

// The tax rate an invoice's prices were computed with, when its stored totals
// tell it: the lines carry their own margins (as a sale stores them) and the
// taxed lines give the difference between the totals with and before tax.
std::optional<double> saleTaxRate(const Facture& facture);

// The rates an invoice's lines are priced with on its documents: the
// structure's current ones, the tax rate replaced by the sale's when the
// invoice tells it. A line's own margin always wins over the structure's.
price::Rates documentRates(const Facture& facture, const price::Rates& current);

// The invoice's item lines; a missing list counts as one empty line.
std::vector<EquipementEmbedded> linesOf(const record::RefList<EquipementEmbedded>& list);

}  // namespace zelvora::output
