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

// A sum stored to the cent, as a sale made here stores its totals.
bool toTheCent(double stored) {
  const double cents = stored * 100;
  return std::fabs(cents - std::round(cents)) < 1e-4;
}

// How rates give a stored sum back to the cent: with the lines priced as a
// sale prices them (unit prices and lines rounded to the cent), unrounded as
// earlier versions stored them, both or neither.
struct Fits {
  bool sale = false;
  bool unrounded = false;
};

// How `rates` give a stored total before tax back, both ways in one pass over the lines.
Fits beforeTaxFit(const std::vector<price::Line>& lines, const price::Rates& rates,
                  double stored) {
  std::int64_t sale = 0;
  double unrounded = 0;
  for (const price::Line& line : lines) {
    sale += price::toCents(price::lineTotalBeforeTax(line, rates));
    unrounded += quantityOf(line) * unroundedBeforeTax(line, rates);
  }
  const std::int64_t target = price::toCents(stored);
  return Fits{sale == target, price::toCents(unrounded) == target};
}

// What an invoice's lines and stored totals say of the tax rate of its sale.
struct TaxEvidence {
  std::vector<price::Line> taxed;  // the lines the tax rate prices
  std::optional<double> margin;    // of the lines without their own
  std::int64_t target = 0;         // stored: total + discount, in cents
  // The untaxed lines' share of it, priced either way.
  std::int64_t untaxedSale = 0;
  double untaxedUnrounded = 0;
  double rate = 0;   // as the totals give it, before rounding
  double width = 0;  // how far from `rate` a rate giving them back may lie
  // The ways the stored totals may have been priced: a total not to the cent
  // is an earlier version's, and a stored total before tax that only one way
  // gives back tells that way.
  bool saleWay = true;
  bool unroundedWay = true;
  // A total to the cent is judged as a sale prices it first.
  bool saleFirst = true;
};

// `margin`: saleMarginRate's, for the lines without their own.
std::optional<TaxEvidence> taxEvidence(const Facture& facture, std::optional<double> margin) {
  if (!facture.equipements || !facture.montantTotal) return std::nullopt;
  TaxEvidence e;
  const std::vector<price::Line> lines = pricedLines(facture);
  const bool marginless = std::any_of(lines.begin(), lines.end(),
                                      [](const price::Line& l) { return !l.margeProduit; });
  if (marginless) {
    if (!margin) return std::nullopt;  // the margin used is not known
    e.margin = margin;
  }
  const price::Rates untaxed{e.margin, 0.0, std::nullopt};
  double taxedBeforeTax = 0;
  std::int64_t untaxedTotal = 0;  // every line untaxed, as a sale prices them
  double slack = 0.01;
  for (const price::Line& line : lines) {
    // Each line's rounding, and the unrounded amounts' distance from it.
    slack += 0.01 * (std::fabs(quantityOf(line)) + 1);
    const std::int64_t cents = price::toCents(price::lineTotalWithTax(line, untaxed));
    untaxedTotal += cents;
    if (price::isTaxed(line)) {
      taxedBeforeTax += price::lineTotalBeforeTax(line, untaxed);
      e.taxed.push_back(line);
    } else {
      e.untaxedSale += cents;
      e.untaxedUnrounded += quantityOf(line) * unroundedWithTax(line, untaxed);
    }
  }
  if (price::toCents(taxedBeforeTax) <= 0) return std::nullopt;
  const double linesTotal = *facture.montantTotal + facture.remise.value_or(0);
  e.target = price::toCents(linesTotal);
  e.rate = (linesTotal - static_cast<double>(untaxedTotal) / 100) / taxedBeforeTax * 100;
  e.width = slack * (1 + std::max(0.0, e.rate) / 100) * 100 / taxedBeforeTax;
  if (!std::isfinite(e.rate) || !std::isfinite(e.width)) return std::nullopt;
  e.saleFirst = toTheCent(linesTotal);
  if (facture.montantTotalHt) {
    const Fits beforeTax = beforeTaxFit(lines, untaxed, *facture.montantTotalHt);
    if (beforeTax.sale != beforeTax.unrounded) {
      e.saleWay = beforeTax.sale;
      e.unroundedWay = beforeTax.unrounded;
    }
  }
  return e;
}

// How a tax rate gives the evidence's totals back, in the ways they allow.
Fits fitOf(const TaxEvidence& e, double tva) {
  if (tva < 0) return {};
  const price::Rates rates{e.margin, tva, std::nullopt};
  std::int64_t sale = e.untaxedSale;
  double unrounded = e.untaxedUnrounded;
  for (const price::Line& line : e.taxed) {
    sale += price::toCents(price::lineTotalWithTax(line, rates));
    unrounded += quantityOf(line) * unroundedWithTax(line, rates);
  }
  return Fits{e.saleWay && sale == e.target,
              e.unroundedWay && price::toCents(unrounded) == e.target};
}

// How good a fit is: a total to the cent given back as a sale prices it
// before one given back unrounded only; otherwise either way alike.
enum class FitRank { kNone, kOther, kFirst };

FitRank rankOf(const TaxEvidence& e, Fits fit) {
  if (fit.sale) return FitRank::kFirst;
  if (!fit.unrounded) return FitRank::kNone;
  return e.saleFirst ? FitRank::kOther : FitRank::kFirst;
}

// The rates with `decimals` decimals that give the totals back at the best
// rank any does there, nearest the totals' own first: none, one, or the first
// two; `several` when more than one does, or too many to look at.
struct FoundRates {
  std::vector<double> rates;
  FitRank rank = FitRank::kNone;
  bool several = false;
};

constexpr std::int64_t kMostLooked = 4000;

// The candidates with `decimals` decimals, nearest the totals' own first:
// centre, centre + 1, centre - 1, centre + 2... None when too many.
struct RateWindow {
  double scale = 1;
  std::int64_t centre = 0;
  std::int64_t reach = 0;
  bool tooWide = false;

  RateWindow(const TaxEvidence& e, int decimals) : scale(std::pow(10.0, decimals)) {
    const double span = std::ceil(e.width * scale) + 1;
    tooWide = span > kMostLooked / 2 || std::fabs(e.rate) > 1e6;
    if (tooWide) return;
    centre = static_cast<std::int64_t>(std::llround(e.rate * scale));
    reach = static_cast<std::int64_t>(span);
  }
  std::int64_t steps() const { return 2 * reach + 1; }
  double at(std::int64_t step) const {
    const std::int64_t k = centre + (step % 2 == 1 ? (step + 1) / 2 : -(step / 2));
    return static_cast<double>(k) / scale;
  }
};

// Each candidate judged both ways in one pass.
FoundRates ratesGivingBack(const TaxEvidence& e, int decimals) {
  const RateWindow window(e, decimals);
  if (window.tooWide) return FoundRates{{}, FitRank::kNone, true};
  std::vector<double> first;  // the best rank's
  std::vector<double> other;
  for (std::int64_t step = 0; step < window.steps() && first.size() < 2; ++step) {
    const double candidate = window.at(step);
    const FitRank rank = rankOf(e, fitOf(e, candidate));
    if (rank == FitRank::kFirst) first.push_back(candidate);
    if (rank == FitRank::kOther && other.size() < 2) other.push_back(candidate);
  }
  if (!first.empty()) return FoundRates{first, FitRank::kFirst, first.size() > 1};
  return FoundRates{other, other.empty() ? FitRank::kNone : FitRank::kOther, other.size() > 1};
}

// The rates that give the totals back with the fewest decimals (two, three,
// four) any does, priced either way, as ratesGivingBack finds them.
FoundRates fewestDecimalRates(const TaxEvidence& e, int* decimals = nullptr) {
  for (const int d : {2, 3, 4}) {
    FoundRates found = ratesGivingBack(e, d);
    if (!found.rates.empty() || found.several) {
      if (decimals) *decimals = d;
      return found;
    }
  }
  return {};
}

// The lowest and highest rates with `decimals` decimals that give the totals
// back at `rank`.
RateRange rangeOf(const TaxEvidence& e, int decimals, FitRank rank) {
  const RateWindow window(e, decimals);
  RateRange range{e.rate, e.rate};
  bool any = false;
  for (std::int64_t step = 0; step < window.steps(); ++step) {
    const double candidate = window.at(step);
    if (rankOf(e, fitOf(e, candidate)) != rank) continue;
    range.lowest = any ? std::min(range.lowest, candidate) : candidate;
    range.highest = any ? std::max(range.highest, candidate) : candidate;
    any = true;
  }
  return range;
}

PrintedRates ratesToPrint(const Facture& facture, const price::Rates& current, bool withRange) {
  PrintedRates printed{current};
  price::Rates& rates = printed.rates;
  const std::optional<double> margin = saleMarginRate(facture);
  if (margin) rates.margeProduit = *margin;
  const std::optional<TaxEvidence> e = taxEvidence(facture, margin);
  if (!e) return printed;
  // Today's rate (or the sale's own, where known) where it gives the totals
  // back as well as any rate does: a rate typed with more decimals than the
  // figures can tell is printed as typed, with its lines.
  const FitRank today = current.tva ? rankOf(*e, fitOf(*e, *current.tva)) : FitRank::kNone;
  if (today == FitRank::kFirst) return printed;
  int decimals = 0;
  const FoundRates found = fewestDecimalRates(*e, &decimals);
  if (today != FitRank::kNone && found.rank != FitRank::kFirst) return printed;
  if (!found.rates.empty()) {
    // The one the figures tell or, where several fit, the one nearest them.
    rates.tva = found.rates.front();
    printed.several = found.several;
    if (found.several && withRange) printed.range = rangeOf(*e, decimals, found.rank);
    return printed;
  }
  printed.several = found.several;
  if (e->rate >= 0) rates.tva = rateRounded(e->rate);
  return printed;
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
  // The shortest rate that gives the stored total before tax back, priced either way.
  for (const double scale : {1.0, 10.0, 100.0, 1000.0, 10000.0}) {
    const double candidate = std::round(rate * scale) / scale;
    const Fits fit = beforeTaxFit(lines, price::Rates{candidate, std::nullopt, std::nullopt},
                                  *facture.montantTotalHt);
    if (fit.sale || fit.unrounded) return candidate;
  }
  return rateRounded(rate);
}

std::optional<double> saleTaxRate(const Facture& facture) {
  const std::optional<TaxEvidence> e = taxEvidence(facture, saleMarginRate(facture));
  if (!e) return std::nullopt;
  // A rate is typed with two decimals at most, as a rule: one rate with two
  // that gives the totals back is the sale's; several are a coincidence.
  const FoundRates found = fewestDecimalRates(*e);
  if (found.rates.size() == 1 && !found.several) return found.rates.front();
  return std::nullopt;
}

PrintedRates printedRates(const Facture& facture, const price::Rates& current) {
  return ratesToPrint(facture, current, true);
}

price::Rates documentRates(const Facture& facture, const price::Rates& current) {
  return ratesToPrint(facture, current, false).rates;
}

std::vector<EquipementEmbedded> linesOf(const record::RefList<EquipementEmbedded>& list) {
  std::vector<EquipementEmbedded> lines;
  if (!list) return {EquipementEmbedded{}};
  for (const auto& item : *list) lines.push_back(item ? *item : EquipementEmbedded{});
  return lines;
}

std::vector<PrintedLine> printedLines(const Facture& facture, const price::Rates& rates) {
  // The lines as linesOf gives them, read in place.
  std::vector<price::Line> lines;
  if (facture.equipements) {
    lines.reserve(facture.equipements->size());
    for (const auto& item : *facture.equipements) {
      lines.push_back(item ? price::lineOf(*item) : price::Line{});
    }
  } else {
    lines.emplace_back();
  }
  std::vector<PrintedLine> printed;
  printed.reserve(lines.size());
  std::int64_t sum = 0;
  for (const price::Line& line : lines) {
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
  for (const price::Line& line : lines) {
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
