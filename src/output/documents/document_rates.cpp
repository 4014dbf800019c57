#include "output/documents/document_rates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace zelvora::output {
namespace {

// Away from the noise of the stored sums.
double rateRounded(double rate) { return std::round(rate * 1e6) / 1e6; }

std::vector<price::Line> pricedLines(const Facture& facture) {
  std::vector<price::Line> lines;
  if (!facture.equipements) return lines;
  for (const auto& item : *facture.equipements) {
    if (item) lines.push_back(price::lineOf(*item));
  }
  return lines;
}

double quantityOf(const price::Line& line) {
  return static_cast<double>(line.qteSelectionne.value_or(0));
}

// A line's amounts before anything is rounded, as earlier versions stored them.
double unroundedBeforeTax(const price::Line& line, const price::Rates& rates) {
  return line.prix.value_or(0) * (1 + price::marginOf(line, rates) / 100);
}
double unroundedWithTax(const price::Line& line, const price::Rates& rates) {
  const double before = unroundedBeforeTax(line, rates);
  return price::isTaxed(line) ? before * (1 + rates.tva.value_or(0) / 100) : before;
}

// How a stored sum may have been priced: a sale made here rounds every unit
// price and line to the cent; earlier versions stored unrounded amounts.
enum class Pricing { kSale, kSaleOrUnrounded };

// A sum stored to the cent may be a sale's own, judged first as a sale prices;
// any other can only be an earlier version's.
std::vector<Pricing> pricingsOf(double stored) {
  const double cents = stored * 100;
  if (std::fabs(cents - std::round(cents)) < 1e-4) return {Pricing::kSale, Pricing::kSaleOrUnrounded};
  return {Pricing::kSaleOrUnrounded};
}

// Whether the lines priced with `rates` give a stored sum back to the cent:
// rounded one by one as a sale prices them, or, where `pricing` allows, also
// unrounded as earlier versions stored them.
bool givesBack(const std::vector<price::Line>& lines, const price::Rates& rates, double stored,
               bool withTax, Pricing pricing) {
  const price::Totals rounded = price::totalsOf(lines, rates);
  if (price::compareCents(withTax ? rounded.withTax : rounded.beforeTax, stored) == 0) return true;
  if (pricing == Pricing::kSale) return false;
  double unrounded = 0;
  for (const price::Line& line : lines) {
    unrounded += quantityOf(line) *
                 (withTax ? unroundedWithTax(line, rates) : unroundedBeforeTax(line, rates));
  }
  return price::compareCents(unrounded, stored) == 0;
}

// What an invoice's lines and stored totals say of the tax rate of its sale.
struct TaxEvidence {
  std::vector<price::Line> lines;
  std::optional<double> margin;  // of the lines without their own
  double linesTotal = 0;         // stored: total + discount
  double rate = 0;               // as the totals give it, before rounding
  double width = 0;              // how far from `rate` a rate giving them back may lie
};

std::optional<TaxEvidence> taxEvidence(const Facture& facture) {
  if (!facture.equipements || !facture.montantTotal) return std::nullopt;
  TaxEvidence e;
  e.lines = pricedLines(facture);
  const bool marginless = std::any_of(e.lines.begin(), e.lines.end(),
                                      [](const price::Line& l) { return !l.margeProduit; });
  if (marginless) {
    e.margin = saleMarginRate(facture);
    if (!e.margin) return std::nullopt;  // the margin used is not known
  }
  const price::Rates untaxed{e.margin, 0.0, std::nullopt};
  double taxedBeforeTax = 0;
  double slack = 0.01;
  for (const price::Line& line : e.lines) {
    // Each line's rounding, and the unrounded amounts' distance from it.
    slack += 0.01 * (std::fabs(quantityOf(line)) + 1);
    if (price::isTaxed(line)) taxedBeforeTax += price::lineTotalBeforeTax(line, untaxed);
  }
  if (price::toCents(taxedBeforeTax) <= 0) return std::nullopt;
  e.linesTotal = *facture.montantTotal + facture.remise.value_or(0);
  e.rate = (e.linesTotal - price::totalsOf(e.lines, untaxed).withTax) / taxedBeforeTax * 100;
  e.width = slack * (1 + std::max(0.0, e.rate) / 100) * 100 / taxedBeforeTax;
  if (!std::isfinite(e.rate) || !std::isfinite(e.width)) return std::nullopt;
  return e;
}

bool givesBack(const TaxEvidence& e, double tva, Pricing pricing) {
  return tva >= 0 &&
         givesBack(e.lines, price::Rates{e.margin, tva, std::nullopt}, e.linesTotal, true, pricing);
}

// The rates with `decimals` decimals, nearest the totals' own first, that give
// the totals back: none, one, or the first two. Too many to look at count as two.
std::vector<double> ratesGivingBack(const TaxEvidence& e, int decimals, Pricing pricing) {
  constexpr std::int64_t kMostLooked = 4000;
  const double scale = std::pow(10.0, decimals);
  const double span = std::ceil(e.width * scale) + 1;
  if (span > kMostLooked / 2 || std::fabs(e.rate) > 1e6) return {-1, -1};
  const auto centre = static_cast<std::int64_t>(std::llround(e.rate * scale));
  const auto reach = static_cast<std::int64_t>(span);
  std::vector<double> found;
  for (std::int64_t step = 0; step <= 2 * reach && found.size() < 2; ++step) {
    // centre, centre + 1, centre - 1, centre + 2...
    const std::int64_t k = centre + (step % 2 == 1 ? (step + 1) / 2 : -(step / 2));
    const double candidate = static_cast<double>(k) / scale;
    if (givesBack(e, candidate, pricing)) found.push_back(candidate);
  }
  return found;
}

// The rates that give the totals back priced that way, with the fewest
// decimals (two, three, four) any does, as ratesGivingBack finds them.
std::vector<double> fewestDecimalRates(const TaxEvidence& e, Pricing pricing) {
  for (const int decimals : {2, 3, 4}) {
    std::vector<double> found = ratesGivingBack(e, decimals, pricing);
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace

std::optional<double> saleMarginRate(const Facture& facture) {
  if (!facture.equipements || !facture.montantTotalHt) return std::nullopt;
  const std::vector<price::Line> lines = pricedLines(facture);
  double withOwnMargin = 0;
  double cost = 0;  // quantity x purchase price of the lines without their own margin
  for (const price::Line& line : lines) {
    if (line.margeProduit) {
      withOwnMargin += price::lineTotalBeforeTax(line, price::Rates{});
    } else {
      cost += quantityOf(line) * line.prix.value_or(0);
    }
  }
  if (price::toCents(cost) <= 0) return std::nullopt;
  const double rate = (*facture.montantTotalHt - withOwnMargin - cost) / cost * 100;
  if (!std::isfinite(rate)) return std::nullopt;
  // The shortest rate that gives the stored total before tax back, priced as
  // a sale prices first.
  for (const Pricing pricing : pricingsOf(*facture.montantTotalHt)) {
    for (const double scale : {1.0, 10.0, 100.0, 1000.0, 10000.0}) {
      const double candidate = std::round(rate * scale) / scale;
      if (givesBack(lines, price::Rates{candidate, std::nullopt, std::nullopt},
                    *facture.montantTotalHt, false, pricing)) {
        return candidate;
      }
    }
  }
  return rateRounded(rate);
}

std::optional<double> saleTaxRate(const Facture& facture) {
  const std::optional<TaxEvidence> e = taxEvidence(facture);
  if (!e) return std::nullopt;
  // A rate is typed with two decimals at most, as a rule: one rate with two
  // that gives the totals back is the sale's; several are a coincidence.
  for (const Pricing pricing : pricingsOf(e->linesTotal)) {
    const std::vector<double> found = fewestDecimalRates(*e, pricing);
    if (found.size() == 1) return found.front();
    if (!found.empty()) return std::nullopt;
  }
  return std::nullopt;
}

price::Rates documentRates(const Facture& facture, const price::Rates& current) {
  price::Rates rates = current;
  if (const auto margin = saleMarginRate(facture)) rates.margeProduit = *margin;
  const std::optional<TaxEvidence> e = taxEvidence(facture);
  if (!e) return rates;
  // Every rate is judged by the lines it prices as the sale priced them; an
  // invoice no rate priced that way explains is priced as earlier versions did.
  for (const Pricing pricing : pricingsOf(e->linesTotal)) {
    // Today's rate (or the sale's own, just made) where it gives the totals
    // back: a rate typed with more decimals than the figures can tell is
    // printed as typed, with its lines.
    if (current.tva && givesBack(*e, *current.tva, pricing)) return rates;
    // Otherwise the one the figures tell or, where several fit, the one nearest them.
    const std::vector<double> found = fewestDecimalRates(*e, pricing);
    if (!found.empty() && found.front() >= 0) {
      rates.tva = found.front();
      return rates;
    }
  }
  if (e->rate >= 0) rates.tva = rateRounded(e->rate);
  return rates;
}

std::vector<EquipementEmbedded> linesOf(const record::RefList<EquipementEmbedded>& list) {
  std::vector<EquipementEmbedded> lines;
  if (!list) return {EquipementEmbedded{}};
  for (const auto& item : *list) lines.push_back(item ? *item : EquipementEmbedded{});
  return lines;
}

std::vector<PrintedLine> printedLines(const Facture& facture, const price::Rates& rates) {
  const std::vector<EquipementEmbedded> items = linesOf(facture.equipements);
  std::vector<PrintedLine> printed;
  std::int64_t sum = 0;
  for (const EquipementEmbedded& item : items) {
    const price::Line line = price::lineOf(item);
    printed.push_back(PrintedLine{price::sellingPrice(line, rates), price::priceWithTax(line, rates),
                                  price::lineTotalWithTax(line, rates), price::isTaxed(line)});
    sum += price::toCents(printed.back().total);
  }
  if (!facture.equipements || !facture.montantTotal) return printed;
  const std::int64_t target = price::toCents(*facture.montantTotal + facture.remise.value_or(0));
  if (sum == target) return printed;

  // Stored unrounded: each line from its unrounded amount, to the cent.
  std::vector<PrintedLine> unrounded;
  std::vector<double> residue;  // cents the line was rounded by
  std::int64_t unroundedSum = 0;
  for (const EquipementEmbedded& item : items) {
    const price::Line line = price::lineOf(item);
    const double total = quantityOf(line) * unroundedWithTax(line, rates);
    const std::int64_t cents = price::toCents(total);
    unrounded.push_back(PrintedLine{price::cents(unroundedBeforeTax(line, rates)),
                                    price::cents(unroundedWithTax(line, rates)),
                                    static_cast<double>(cents) / 100, price::isTaxed(line)});
    residue.push_back(total * 100 - static_cast<double>(cents));
    unroundedSum += cents;
  }
  const std::int64_t missing = target - unroundedSum;
  // The rates do not explain the stored total: the lines as priced.
  if (static_cast<std::size_t>(std::llabs(missing)) > unrounded.size()) return printed;
  // The cents the lines' own roundings lost or gained, to the lines nearest
  // the other way.
  std::vector<std::size_t> order(unrounded.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return missing > 0 ? residue[a] > residue[b] : residue[a] < residue[b];
  });
  for (std::int64_t i = 0; i < std::llabs(missing); ++i) {
    PrintedLine& line = unrounded[order[static_cast<std::size_t>(i)]];
    line.total = static_cast<double>(price::toCents(line.total) + (missing > 0 ? 1 : -1)) / 100;
  }
  return unrounded;
}

}  // namespace zelvora::output
