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
// it: the one rate with the fewest decimals (two, more only when none with two
// does) that gives the stored total again, with the lines priced as a sale
// prices them (unit prices and lines rounded to the cent) or unrounded, as
// earlier versions stored them. At the same decimals a total to the cent is
// judged as a sale prices it first, and a stored total before tax that only
// one of the two ways gives back tells the way. None when the figures cannot
// tell it: no stored total, no taxed line, a margin that is not known, or
// several rates that give the same totals (a small invoice), rather than one
// that fits by coincidence.
std::optional<double> saleTaxRate(const Facture& facture);

// The lowest and highest of the tax rates that fit.
struct RateRange {
  double lowest = 0;
  double highest = 0;
};

// The rates an invoice is printed with, and whether its tax rate is the one
// its figures tell.
struct PrintedRates {
  price::Rates rates;
  // Several tax rates give the stored totals back and `current`'s is not one
  // of them: the lines are priced with the one nearest the totals.
  bool several = false;
  // Then those with the fewest decimals, where not too many to look at.
  std::optional<RateRange> range;
};

// The rates an invoice is printed with wherever it is shown (card, ticket,
// A4): `current` (today's structure rates, or those the sale was priced with
// where they are known) where nothing tells the sale's, or where its tax
// rate gives the stored totals back as well as any rate does; otherwise the
// sale's margin and the tax rate saleTaxRate tells or, where several fit, the
// one nearest the totals. A line's own margin always wins over the structure's.
PrintedRates printedRates(const Facture& facture, const price::Rates& current);
// The same rates, without the range.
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
