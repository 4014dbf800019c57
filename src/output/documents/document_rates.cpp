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

// A taxed line's amounts before tax, which no tax rate changes.
struct TaxedLine {
  double quantity = 0;
  double sellingPrice = 0;  // to the cent, as a sale prices it
  double beforeTax = 0;     // the unit amount unrounded, as earlier versions priced it
};

// Whether a line's total grows (or stays) as the rate grows: a quantity and
// a unit amount of the same sign.
bool growsWithRate(double quantity, double amount) {
  return (quantity >= 0 && amount >= 0) || (quantity <= 0 && amount <= 0);
}

// What an invoice's lines and stored totals say of the tax rate of its sale.
struct TaxEvidence {
  std::vector<TaxedLine> taxed;  // the lines the tax rate prices
  std::optional<double> margin;  // of the lines without their own
  std::int64_t target = 0;       // stored: total + discount, in cents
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
  // Whether the total priced each way grows with the rate (or stays), every
  // taxed line's does: then the rates giving it back are one run of them.
  bool saleGrows = true;
  bool unroundedGrows = true;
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
      const TaxedLine taxed{quantityOf(line), price::sellingPrice(line, untaxed),
                            unroundedBeforeTax(line, untaxed)};
      taxedBeforeTax += price::cents(taxed.quantity * taxed.sellingPrice);  // lineTotalBeforeTax
      e.saleGrows = e.saleGrows && growsWithRate(taxed.quantity, taxed.sellingPrice);
      e.unroundedGrows = e.unroundedGrows && growsWithRate(taxed.quantity, taxed.beforeTax);
      e.taxed.push_back(taxed);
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

// The lines total in cents at a tax rate, `factor` being 1 + the rate / 100:
// the lines priced as a sale prices them (price::lineTotalWithTax), or
// unrounded (unroundedWithTax).
std::int64_t saleCents(const TaxEvidence& e, double factor) {
  std::int64_t sum = e.untaxedSale;
  for (const TaxedLine& line : e.taxed) {
    sum += price::toCents(price::cents(line.quantity * price::cents(line.sellingPrice * factor)));
  }
  return sum;
}
std::int64_t unroundedCents(const TaxEvidence& e, double factor) {
  double sum = e.untaxedUnrounded;
  for (const TaxedLine& line : e.taxed) sum += line.quantity * (line.beforeTax * factor);
  return price::toCents(sum);
}

// How a tax rate gives the evidence's totals back, in the ways they allow.
Fits fitOf(const TaxEvidence& e, double tva) {
  if (tva < 0) return {};
  const double factor = 1 + tva / 100;
  return Fits{e.saleWay && saleCents(e, factor) == e.target,
              e.unroundedWay && unroundedCents(e, factor) == e.target};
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
  double rateOf(std::int64_t k) const { return static_cast<double>(k) / scale; }
};

// Candidates k of a window (the rate k / scale), from `low` to `high`; empty
// when low > high.
struct Run {
  std::int64_t low = 0;
  std::int64_t high = -1;
  bool holds(std::int64_t k) const { return low <= k && k <= high; }
};

// The candidates from `low` to `high` at which `cents` (of 1 + the rate /
// 100), never smaller at a higher rate, is `target`: those from the first at
// or above it to the last at or below it, found by halving.
template <class Cents>
Run runAt(const RateWindow& window, std::int64_t low, std::int64_t high, std::int64_t target,
          Cents cents) {
  const auto at = [&](std::int64_t k) { return cents(1 + window.rateOf(k) / 100); };
  // The first candidate at or above the target, then the first above it.
  std::int64_t lo = low;
  std::int64_t hi = high + 1;
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    const std::int64_t value = at(mid);
    if (value < target) {
      lo = mid + 1;
    } else if (value > target) {
      hi = mid;
    } else {
      std::int64_t first = lo;
      std::int64_t firstHi = mid;
      while (first < firstHi) {
        const std::int64_t m = first + (firstHi - first) / 2;
        if (at(m) < target) {
          first = m + 1;
        } else {
          firstHi = m;
        }
      }
      std::int64_t above = mid + 1;
      std::int64_t aboveHi = hi;
      while (above < aboveHi) {
        const std::int64_t m = above + (aboveHi - above) / 2;
        if (at(m) > target) {
          aboveHi = m;
        } else {
          above = m + 1;
        }
      }
      return Run{first, above - 1};
    }
  }
  return Run{};
}

// The candidates of a window that may give the totals back: none below 0;
// where a way's total grows with the rate, only the run giving it back that
// way; otherwise all.
struct MayFit {
  Run sale;
  Run unrounded;
  bool holds(std::int64_t k) const { return sale.holds(k) || unrounded.holds(k); }
};

MayFit mayFit(const TaxEvidence& e, const RateWindow& window) {
  const Run all{std::max<std::int64_t>(0, window.centre - window.reach),
                window.centre + window.reach};
  MayFit may;
  if (e.saleWay) {
    may.sale = e.saleGrows ? runAt(window, all.low, all.high, e.target,
                                   [&e](double factor) { return saleCents(e, factor); })
                           : all;
  }
  if (e.unroundedWay) {
    may.unrounded = e.unroundedGrows
                        ? runAt(window, all.low, all.high, e.target,
                                [&e](double factor) { return unroundedCents(e, factor); })
                        : all;
  }
  return may;
}

// Calls `judge` with each candidate rate of the window that may give the
// totals back, nearest the totals' own first, as long as it returns true.
template <class Judge>
void judgeMayFit(const TaxEvidence& e, const RateWindow& window, Judge judge) {
  const MayFit may = mayFit(e, window);
  // The distances from the centre of the candidates that may fit, in runs.
  std::vector<Run> reaches;
  for (const Run& run : {may.sale, may.unrounded}) {
    if (run.low > run.high) continue;
    const std::int64_t above = std::max(run.low, window.centre) - window.centre;
    const std::int64_t below = window.centre - std::min(run.high, window.centre);
    if (run.high >= window.centre) reaches.push_back(Run{above, run.high - window.centre});
    if (run.low <= window.centre) reaches.push_back(Run{below, window.centre - run.low});
  }
  std::int64_t j = 0;
  while (true) {
    // The nearest distance at or past j that a run holds.
    std::int64_t next = -1;
    for (const Run& r : reaches) {
      if (r.high < j) continue;
      const std::int64_t from = std::max(j, r.low);
      if (next < 0 || from < next) next = from;
    }
    if (next < 0) return;
    j = next;
    // centre + j before centre - j, as the window's steps go.
    if (j > 0 && may.holds(window.centre + j) && !judge(window.rateOf(window.centre + j))) return;
    if (may.holds(window.centre - j) && !judge(window.rateOf(window.centre - j))) return;
    ++j;
  }
}

// Each candidate that may fit judged both ways in one pass.
FoundRates ratesGivingBack(const TaxEvidence& e, int decimals) {
  const RateWindow window(e, decimals);
  if (window.tooWide) return FoundRates{{}, FitRank::kNone, true};
  std::vector<double> first;  // the best rank's
  std::vector<double> other;
  judgeMayFit(e, window, [&](double candidate) {
    const FitRank rank = rankOf(e, fitOf(e, candidate));
    if (rank == FitRank::kFirst) first.push_back(candidate);
    if (rank == FitRank::kOther && other.size() < 2) other.push_back(candidate);
    return first.size() < 2;
  });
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
  judgeMayFit(e, window, [&](double candidate) {
    if (rankOf(e, fitOf(e, candidate)) != rank) return true;
    range.lowest = any ? std::min(range.lowest, candidate) : candidate;
    range.highest = any ? std::max(range.highest, candidate) : candidate;
    any = true;
    return true;
  });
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
