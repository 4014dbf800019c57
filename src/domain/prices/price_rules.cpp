/*
 * Computes what a sale shows and owes, from unit price to payment status. A unit price gets its
 * margin, then its tax, then the quantity, with a rounding to the cent after each step; totalsOf()
 * adds the rounded lines, and saleOf() takes off the discount and derives the rest and the status.
 * The functions keep no state. toCents() underlies both the rounding and the comparisons, so a
 * change there moves every price and status together.
 */
#include "domain/prices/price_rules.h"

#include <cmath>
#include <limits>

#include "core/number_text.h"

namespace zelvora::price {

double marginOf(const Line& line, const Rates& rates) {
  if (line.margeProduit) return *line.margeProduit;
  return rates.margeProduit.value_or(0);
}

// An empty type also differs from SERVICE, so an untyped line is taxed, in step with
// materialMargin(), which counts it as a product.
bool isTaxed(const Line& line) { return line.equipementType != EquipementType::SERVICE; }

namespace {

double quantityOf(const Line& line) { return static_cast<double>(line.qteSelectionne.value_or(0)); }

// Amounts already rounded to the cent, added in whole cents so that the sum
// carries no binary noise.
class CentSum {
 public:
  CentSum& operator+=(double amount) {
    const std::int64_t add = toCents(amount);
    // On overflow the builtin leaves the wrapped sum in sum_, so it is replaced by the limit. The
    // sign of the added amount picks the side, since a sum can only overflow in that direction.
    if (__builtin_add_overflow(sum_, add, &sum_)) {
      sum_ = add > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    }
    return *this;
  }
  double value() const { return static_cast<double>(sum_) / 100; }

 private:
  std::int64_t sum_ = 0;
};

}  // namespace

std::optional<double> marginFor(double sellingPrice, std::optional<double> prix) {
  if (!prix || *prix == 0) return std::nullopt;
  // Selling at 150 what cost 120 gives 30 × 100 / 120 = 25. A very small prix can push the result
  // to infinity, which the next test turns into no margin.
  const double margin = (sellingPrice - *prix) * 100 / *prix;
  if (!std::isfinite(margin)) return std::nullopt;
  return margin;
}

// A NaN, an infinite or a huge amount comes back unchanged, whereas toCents() turns a NaN into 0
// and clamps to 64 bits.
double cents(double amount) {
  // Beyond 1e13 a double holds no cents of its own to round to.
  if (!std::isfinite(amount) || std::fabs(amount) >= 1e13) return amount;
  return static_cast<double>(toCents(amount)) / 100;
}

double sellingPrice(const Line& line, const Rates& rates) {
  // Rounding here, before the quantity, fixes the line total: 0.33 with a margin of 10 is 0.363,
  // so 0.36, and ten of them make 3.60, not 3.63.
  return cents(line.prix.value_or(0) * (1 + marginOf(line, rates) / 100));
}

double priceWithTax(const Line& line, const Rates& rates) {
  const double price = sellingPrice(line, rates);
  return isTaxed(line) ? cents(price * (1 + rates.tva.value_or(0) / 100)) : price;
}

double lineTotalWithTax(const Line& line, const Rates& rates) {
  return cents(quantityOf(line) * priceWithTax(line, rates));
}

double lineTotalBeforeTax(const Line& line, const Rates& rates) {
  return cents(quantityOf(line) * sellingPrice(line, rates));
}

// The price is not rounded before multiplying: 3 × 0.333 costs 1.00. labour() and
// purchaseLineTotal() round it first, to 0.33, and get 0.99.
double lineCost(const Line& line) { return cents(quantityOf(line) * line.prix.value_or(0)); }

double materialMargin(const Line& line, const Rates& rates) {
  if (line.equipementType && *line.equipementType != EquipementType::PRODUIT) return 0;
  // In whole cents: the amount before tax the line shows, less its cost.
  return static_cast<double>(toCents(lineTotalBeforeTax(line, rates)) - toCents(lineCost(line))) /
         100;
}

double purchaseLineTotal(const PurchaseLine& line) {
  return cents(static_cast<double>(line.quantity.value_or(0)) * cents(line.prix.value_or(0)));
}

double purchaseTotal(std::span<const PurchaseLine> lines) {
  CentSum total;
  for (const PurchaseLine& line : lines) total += purchaseLineTotal(line);
  return total.value();
}

// The margin plays no part here: a SERVICE of 100 with a margin of 10 adds 110 to the amount
// before tax but 100 to labour.
double labour(const Line& line) {
  if (line.equipementType != EquipementType::SERVICE) return 0;
  return cents(quantityOf(line) * cents(line.prix.value_or(0)));
}

Totals totalsOf(std::span<const Line> lines, const Rates& rates) {
  CentSum withTax;
  CentSum beforeTax;
  CentSum margin;
  CentSum services;
  for (const Line& line : lines) {
    withTax += lineTotalWithTax(line, rates);
    beforeTax += lineTotalBeforeTax(line, rates);
    margin += materialMargin(line, rates);
    services += labour(line);
  }
  return Totals{withTax.value(), beforeTax.value(), margin.value(), services.value()};
}

double discountOf(std::optional<double> typed, double linesTotal, const Rates& rates) {
  // A typed 0 is still a typed amount and switches off the structure's rate. With none typed, 200
  // at a rate of 5 gives 10.
  if (typed) return cents(*typed);
  return cents(linesTotal * (rates.remise.value_or(0) / 100));
}

std::int64_t toCents(double amount) {
  // Amounts beyond the 64-bit cent range saturate; a NaN counts as 0. The
  // cents are those the amount is written with (centsText), so a status
  // agrees with the figures shown; they differ from the binary value's only
  // next to a half cent, where the decimal form decides.
  double cents = std::round(amount * 100);
  // 1.005 × 100 falls just under 100.5 in binary and would round to 100. Its fraction is close
  // enough to a half for roundedToCents() to decide, giving 101. The tolerance grows with the
  // amount because doubles get coarser.
  const double below = std::fabs(amount * 100 - std::trunc(amount * 100));
  if (std::fabs(below - 0.5) <= std::fabs(amount) * 1e-12 + 1e-9) {
    cents = std::round(roundedToCents(amount) * 100);
  }
  // This must precede the cast: a NaN fails both limit tests below and would reach a conversion
  // that is undefined for it.
  if (std::isnan(cents)) return 0;
  // Just under the 64-bit limit of about 9.22e18, so whatever passes both tests fits the cast.
  constexpr double kMax = 9.2e18;
  if (cents >= kMax) return std::numeric_limits<std::int64_t>::max();
  if (cents <= -kMax) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(cents);
}

int compareCents(double a, double b) {
  const std::int64_t ca = toCents(a);
  const std::int64_t cb = toCents(b);
  return ca < cb ? -1 : (ca > cb ? 1 : 0);
}

double restToPay(double total, double paid) {
  // Compared as written: 894.38 received covers a total shown as 894.38.
  return compareCents(paid, total) < 0 ? cents(total - paid) : 0;
}

FactureStatus statusOf(double rest, double total) {
  const std::int64_t cents = toCents(rest);
  // Tested before the total, so a sale of 0 is PAYE. For a total of 100, a rest of 60 gives
  // AVANCES and a rest of 100 gives NON_PAYE.
  if (cents <= 0) return FactureStatus::PAYE;
  return cents < toCents(total) ? FactureStatus::AVANCES : FactureStatus::NON_PAYE;
}

double alreadyPaid(std::optional<double> montantTotal, std::optional<double> resteApayer) {
  return montantTotal.value_or(0) - resteApayer.value_or(0);
}

double restAfterPayment(std::optional<double> montantTotal, double alreadyPaid, double amount) {
  // With a total of 100 and 40 already paid, 25 more leaves 35. Neither this nor alreadyPaid()
  // rounds, so compare their results through toCents() or compareCents().
  return montantTotal.value_or(0) - (alreadyPaid + amount);
}

bool fitsRest(double amount, std::optional<double> resteApayer) {
  // Both bounds work in cents: for a rest of 60, 60.004 passes and 60.01 does not.
  return toCents(amount) >= 0 && compareCents(amount, resteApayer.value_or(0)) <= 0;
}

Sale saleOf(std::span<const Line> lines, const Rates& rates, std::optional<double> typedDiscount,
            double received) {
  // Each step reads the ones before it, so the order matters. Lines of 100 with a discount rate of
  // 10 give a montantTotal of 90; 50 received leaves montantARendre at -40, a rest of 40 and
  // AVANCES.
  Sale s;
  s.totals = totalsOf(lines, rates);
  s.discount = discountOf(typedDiscount, s.totals.withTax, rates);
  s.montantTotal = cents(s.totals.withTax - s.discount);
  s.montantARendre = received - s.montantTotal;
  s.rest = restToPay(s.montantTotal, received);
  s.status = statusOf(s.rest, s.montantTotal);
  return s;
}

}  // namespace zelvora::price
