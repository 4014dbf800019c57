#pragma once

#include <string>

#include "domain/models/commande.h"
#include "domain/models/facture.h"
#include "domain/prices/price_rules.h"
#include "output/documents/a4_template.h"

namespace zelvora::output {

// The A4 quote or invoice: title "Devis/ Facture", the invoice's reference,
// its date (`now` when it has none). Lines are priced with `rates`
// (documentRates); the totals box sums products and services from the lines.
// `signature` is the management's signature, drawn when not empty.
std::string facturePdf(const A4Theme& theme, const Facture& facture, const price::Rates& rates,
                       const Image& signature, const DateTime& now);

// The reference of an order: "CMD_" and its id.
std::string commandeReference(const Commande& commande);

// The A4 purchase order: title "Commande de produits/equipements", the
// reference "CMD_" and the id, lines at purchase price without tax.
std::string commandePdf(const A4Theme& theme, const Commande& commande, const Image& signature,
                        const DateTime& now);

}  // namespace zelvora::output
