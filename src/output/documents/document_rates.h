#pragma once

#include <optional>
#include <vector>

#include "domain/models/facture.h"
#include "domain/prices/price_rules.h"

namespace zelvora::output {

// The margin the lines without their own were sold at (a sale stores every
// line's margin; older invoices may not), read from the stored total before
// tax. None when the invoice has no such line or no stored total.
std::optional<double> saleMarginRate(const Facture& facture);

// The tax rate an invoice's sale used, as its stored lines and totals tell
// it: the one rate, to two decimals (more only when none with two gives the
// totals back), that gives the stored total again with the lines rounded one
// by one as a sale prices them; unrounded, as earlier versions stored them,
// only where no rate priced the sale's way does or the total is not to the
// cent. None when the figures cannot tell it: no stored total, no taxed line,
// a margin that is not known, or several rates that give the same totals (a
// small invoice), rather than one that fits by coincidence.
std::optional<double> saleTaxRate(const Facture& facture);

// The rates an invoice is printed with wherever it is shown (card, ticket,
// A4): today's structure rates where nothing tells the sale's, or where
// today's tax rate gives the stored totals back; otherwise the sale's margin
// and the one tax rate the totals tell, or, where several fit, the one
// nearest them. Every tax rate is judged as saleTaxRate judges it: by the
// lines priced the sale's way first, so that the lines printed are the
// sale's. A line's own margin always wins over the structure's.
price::Rates documentRates(const Facture& facture, const price::Rates& current);

// The invoice's item lines; a missing list counts as one empty line.
std::vector<EquipementEmbedded> linesOf(const record::RefList<EquipementEmbedded>& list);

// One item line as the documents print it.
struct PrintedLine {
  double unitBeforeTax = 0;
  double unitWithTax = 0;
  double total = 0;  // with tax
  bool taxed = true;
};

// The invoice's lines (as linesOf) priced with `rates` (documentRates): unit
// prices to the cent and each line their multiple, as a sale stores them.
// An invoice stored with amounts not to the cent (by an earlier version or
// another device), whose lines rounded one by one do not add up to its stored
// lines total (total + discount), gets each line written to the cent from its
// unrounded amount, the cents spread so that they add up to that total.
std::vector<PrintedLine> printedLines(const Facture& facture, const price::Rates& rates);

}  // namespace zelvora::output
