// Selling prices, sale totals and the cent rule for rests and statuses.
#include "domain/prices/price_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zelvora::price {
namespace {

using T = EquipementType;

// Shortens the tables below; an empty margin falls back to the margin in the rates. The quantity
// is required here, so the case without one builds its Line directly.
Line line(std::optional<double> prix, std::optional<double> margin, std::int64_t quantity,
          std::optional<T> type) {
  return Line{prix, margin, quantity, type};
}

TEST(PriceRulesTest, UnitPricesAndLineTotalsAsATable) {
  struct Case {
    const char* what;
    Line line;
    Rates rates;
    // Expected results, in the order of the checks below. The first product row runs 1000 + 25% =
    // 1250, + 20% tax = 1500, times 3 = 4500; before tax it is 3750, and less the cost of 3000 the
    // margin is 750.
    double selling, withTax, lineWithTax, lineBeforeTax, margin, labour;
  };
  // Margin, tax and discount in percent; the discount is left empty because no single line uses
  // it.
  const Rates shop{25, 20, {}};
  const Case cases[] = {
      {"product, structure margin", line(1000, {}, 3, T::PRODUIT), shop, 1250, 1500, 4500, 3750,
       750, 0},
      {"service: no tax, labour", line(1000, {}, 3, T::SERVICE), shop, 1250, 1250, 3750, 3750, 0,
       3000},
      {"free-sale line: taxed, no margin share", line(200, 0, 2, T::SERVICE_DIRECT), shop, 200,
       240, 480, 400, 0, 0},
      {"untyped line counts as a product", line(100, {}, 1, {}), shop, 125, 150, 150, 125, 25, 0},
      {"own margin 0 does not fall back", line(1000, 0, 1, T::PRODUIT), shop, 1000, 1200, 1200,
       1000, 0, 0},
      {"own margin wins", line(200, 50, 2, T::PRODUIT), Rates{20, 0, {}}, 300, 300, 600, 600, 200,
       0},
      {"empty price", line({}, 30, 5, T::PRODUIT), shop, 0, 0, 0, 0, 0, 0},
      {"no margin, no tax anywhere", line(80, {}, 2, T::PRODUIT), Rates{}, 80, 80, 160, 160, 0, 0},
      {"no quantity", Line{100, {}, {}, T::PRODUIT}, Rates{{}, 10, {}}, 100, 110, 0, 0, 0, 0},
  };
  // These checks allow a few units in the last place; the rounding test below compares exactly.
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(sellingPrice(c.line, c.rates), c.selling) << c.what;
    EXPECT_DOUBLE_EQ(priceWithTax(c.line, c.rates), c.withTax) << c.what;
    EXPECT_DOUBLE_EQ(lineTotalWithTax(c.line, c.rates), c.lineWithTax) << c.what;
    EXPECT_DOUBLE_EQ(lineTotalBeforeTax(c.line, c.rates), c.lineBeforeTax) << c.what;
    EXPECT_DOUBLE_EQ(materialMargin(c.line, c.rates), c.margin) << c.what;
    EXPECT_DOUBLE_EQ(labour(c.line), c.labour) << c.what;
  }
}

// A unit price is rounded to the cent when priced; a line is its rounded unit
// price times its quantity, so what a line shows multiplies out.
TEST(PriceRulesTest, UnitPricesAndLinesAreRoundedToTheCent) {
  struct Case {
    const char* what;
    Line line;
    Rates rates;
    double selling, withTax, lineWithTax, lineBeforeTax;
  };
  // The order of rounding shows in the free sale: 0.125 becomes 0.13, with tax 0.155025 and so
  // 0.16, times 7 = 1.12. Taxing the unrounded price would give 0.15 a unit. In the service row
  // 13.33 times 3 is 39.99, not 40.
  const Case cases[] = {
      // 447.1875 x 1.1 is 491.90625: two units are 983.82, not 983.81.
      {"half a cent above", line(447.1875, {}, 2, T::PRODUIT), Rates{10, 0, {}}, 491.91, 491.91,
       983.82, 983.82},
      {"taxed on the rounded price", line(447.1875, {}, 3, T::PRODUIT), Rates{10, 19.25, {}},
       491.91, 586.6, 1759.8, 1475.73},
      {"binary noise away", line(100, {}, 1, T::PRODUIT), Rates{10, 0, {}}, 110, 110, 110, 110},
      {"service, no tax", line(10, 33.3333, 3, T::SERVICE), Rates{{}, 19.25, {}}, 13.33, 13.33,
       39.99, 39.99},
      {"free sale", line(0.125, 0, 7, T::SERVICE_DIRECT), Rates{{}, 19.25, {}}, 0.13, 0.16, 1.12,
       0.91},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sellingPrice(c.line, c.rates), c.selling) << c.what;
    EXPECT_EQ(priceWithTax(c.line, c.rates), c.withTax) << c.what;
    EXPECT_EQ(lineTotalWithTax(c.line, c.rates), c.lineWithTax) << c.what;
    EXPECT_EQ(lineTotalBeforeTax(c.line, c.rates), c.lineBeforeTax) << c.what;
  }

  // A margin is the amount before tax shown less the cost; labour is the
  // service's price to the cent times its quantity, as its line shows it.
  const struct {
    std::int64_t units;
    double margin;
  } margins[] = {{1, 44.72}, {100, 4472.25}, {1000, 44722.5}};
  // The selling price is rounded per unit, but the cost is not: 100 units sell for 49191.00 and
  // cost 44718.75, which leaves 4472.25. Rounding the unit cost to 447.19 first would leave
  // 4472.00.
  for (const auto& m : margins) {
    const Line bought = line(447.1875, {}, m.units, T::PRODUIT);
    EXPECT_EQ(materialMargin(bought, Rates{10, 19.25, {}}), m.margin) << m.units;
    EXPECT_EQ(toCents(materialMargin(bought, Rates{10, 19.25, {}})),
              toCents(lineTotalBeforeTax(bought, Rates{10, 19.25, {}})) - toCents(lineCost(bought)));
  }
  // 2500.555 is priced at 2500.56, and three make 7501.68; rounding only the product would give
  // 7501.67. With no margin and no tax on a service, labour and line total must agree.
  EXPECT_EQ(labour(line(2500.555, 0, 3, T::SERVICE)), 7501.68);
  EXPECT_EQ(lineTotalWithTax(line(2500.555, 0, 3, T::SERVICE), Rates{10, 19.25, {}}), 7501.68);

  // A cart's totals are the sums of its rounded lines, to the cent and without noise.
  const Rates shop{10, 19.25, 3};
  std::vector<Line> cart;
  // Mixes long decimals, own and fallback margins, quantities from 1 to 4 and a service at every
  // fifth line, so that rounding differences would add up if the totals were summed from unrounded
  // lines.
  for (int i = 1; i <= 40; ++i) {
    cart.push_back(line(447.1875 + i * 0.0137, i % 3 == 0 ? std::optional<double>(7.5) : std::nullopt,
                        i % 4 + 1, i % 5 == 0 ? T::SERVICE : T::PRODUIT));
  }
  // Summed as whole cents, so the expected totals carry no floating-point error of their own.
  std::int64_t withTax = 0, beforeTax = 0;
  for (const Line& l : cart) {
    withTax += toCents(lineTotalWithTax(l, shop));
    beforeTax += toCents(lineTotalBeforeTax(l, shop));
    EXPECT_EQ(toCents(lineTotalWithTax(l, shop)),
              toCents(priceWithTax(l, shop)) * l.qteSelectionne.value_or(0));
  }
  const Totals t = totalsOf(cart, shop);
  EXPECT_EQ(t.withTax, static_cast<double>(withTax) / 100);
  EXPECT_EQ(t.beforeTax, static_cast<double>(beforeTax) / 100);
  // The discount is left empty, so the 3% rate applies; it is rounded to the cent before it is
  // subtracted from the total.
  const Sale sale = saleOf(cart, shop, {}, 20000);
  EXPECT_EQ(sale.discount, cents(t.withTax * 0.03));
  EXPECT_EQ(sale.montantTotal, static_cast<double>(withTax - toCents(sale.discount)) / 100);
  EXPECT_EQ(sale.rest, cents(sale.montantTotal - 20000)) << "the stored rest is to the cent";

  // A purchase line: the quantity times the unit price shown.
  EXPECT_EQ(purchaseLineTotal({50, 447.1875}), 22359.5);
  EXPECT_EQ(purchaseLineTotal({{}, 447.1875}), 0);
  EXPECT_EQ(purchaseLineTotal({3, {}}), 0);
  const std::vector<PurchaseLine> order{{50, 447.1875}, {3, 0.1}, {7, 0.2}};
  // 22359.5 + 0.3 + 1.4; the exact comparison needs the sum to be free of binary noise.
  EXPECT_EQ(purchaseTotal(order), 22361.2);
}

TEST(PriceRulesTest, CartTotalsDiscountAndSale) {
  const Rates rates{25, 20, 10};
  const std::vector<Line> cart{
      line(1000, 10, 2, T::PRODUIT),       // 2640 with tax, 2200 before, margin 200
      line(500, {}, 1, T::SERVICE),        // 625, 625, labour 500
      line(200, 0, 1, T::SERVICE_DIRECT),  // 240, 200
      line(100, {}, 1, {}),                // 150, 125, margin 25
  };
  const Totals t = totalsOf(cart, rates);
  EXPECT_DOUBLE_EQ(t.withTax, 3655);
  EXPECT_DOUBLE_EQ(t.beforeTax, 3150);
  EXPECT_DOUBLE_EQ(t.materialMargin, 225);
  EXPECT_DOUBLE_EQ(t.labour, 500);

  // A typed discount is an amount, not a percentage, and replaces the rate. Only an empty one
  // falls back to 10% of 3655, which is 365.5.
  EXPECT_DOUBLE_EQ(discountOf(55, t.withTax, rates), 55);
  EXPECT_DOUBLE_EQ(discountOf(0, t.withTax, rates), 0) << "a typed 0 is a discount";
  EXPECT_DOUBLE_EQ(discountOf({}, t.withTax, rates), 365.5);
  EXPECT_DOUBLE_EQ(discountOf({}, t.withTax, Rates{}), 0);

  // montantARendre is signed, paid less total: 3000 - 3289.5 = -289.5. The rest shows the same
  // shortfall as a positive amount.
  const Sale short_ = saleOf(cart, rates, {}, 3000);
  EXPECT_DOUBLE_EQ(short_.montantTotal, 3289.5);
  EXPECT_DOUBLE_EQ(short_.montantARendre, -289.5);
  EXPECT_DOUBLE_EQ(short_.rest, 289.5);
  EXPECT_EQ(short_.status, FactureStatus::AVANCES);

  // Here 500 is to be given back, and the rest stops at 0 instead of going negative.
  const Sale paid = saleOf(cart, rates, 155, 4000);
  EXPECT_DOUBLE_EQ(paid.montantTotal, 3500);
  EXPECT_DOUBLE_EQ(paid.montantARendre, 500);
  EXPECT_EQ(paid.rest, 0);
  EXPECT_EQ(paid.status, FactureStatus::PAYE);

  EXPECT_EQ(saleOf(cart, rates, {}, 0).status, FactureStatus::NON_PAYE);
  // With a total of 0 the rest is both nothing and the whole total; having nothing left to pay
  // takes precedence.
  EXPECT_EQ(saleOf({}, rates, {}, 0).status, FactureStatus::PAYE) << "nothing to pay";
}

TEST(PriceRulesTest, RestAndStatusAreDecidedOnCents) {
  struct Case {
    const char* what;
    double total, paid, rest;
    FactureStatus status;
  };
  const double third = 100.0 / 3;  // 33.333...
  const Case cases[] = {
      {"nothing paid", 100, 0, 100, FactureStatus::NON_PAYE},
      {"part paid", 100, 40, 60, FactureStatus::AVANCES},
      {"paid exactly", 100, 100, 0, FactureStatus::PAYE},
      {"paid over, change given", 100, 150, 0, FactureStatus::PAYE},
      {"shown amount paid for a total with more decimals", third, 33.33, 0, FactureStatus::PAYE},
      {"rest below half a cent is paid", 100, 99.996, 0, FactureStatus::PAYE},
      {"float noise is no rest", 0.1 + 0.2, 0.3, 0, FactureStatus::PAYE},
      {"one cent left", 100, 99.99, 0.01, FactureStatus::AVANCES},
      {"zero total", 0, 0, 0, FactureStatus::PAYE},
  };
  // The rest goes straight into the status, as the two must agree: 100 less 99.996 leaves 0.004,
  // which is 0 cents and therefore paid, while 99.99 leaves a full cent and counts as an advance.
  for (const Case& c : cases) {
    const double rest = restToPay(c.total, c.paid);
    EXPECT_DOUBLE_EQ(rest, c.rest) << c.what;
    EXPECT_EQ(statusOf(rest, c.total), c.status) << c.what;
  }
  // The payment dialog's rest is total - (paid before + amount), unclipped.
  EXPECT_EQ(statusOf(-0.5, 100), FactureStatus::PAYE);
  EXPECT_EQ(statusOf(99.999, 100), FactureStatus::NON_PAYE) << "the whole total, to the cent";
  // Half a cent is the boundary: 0.004 rounds to 0 cents and 0.006 to 1.
  EXPECT_EQ(statusOf(0.004, 100), FactureStatus::PAYE);
  EXPECT_EQ(statusOf(0.006, 100), FactureStatus::AVANCES);
}

TEST(PriceRulesTest, CentsRoundingAndComparing) {
  EXPECT_EQ(toCents(12.344), 1234);
  EXPECT_EQ(toCents(12.346), 1235);
  EXPECT_EQ(toCents(-12.346), -1235);
  EXPECT_EQ(toCents(0.1 + 0.2), 30);
  // 894.375 is 89437.5 cents, and halves round away from zero; -2.675 goes to -268 by the same
  // rule.
  EXPECT_EQ(toCents(2 * (375 * 1.1925)), 89438);  // the 894.375 the figures show
  EXPECT_EQ(toCents(-2.675), -268);
  // Values with no cent count still get a defined result: not-a-number gives 0 and amounts too
  // large stop at the integer limits. Converting such doubles directly would be undefined
  // behaviour in C++.
  EXPECT_EQ(toCents(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(toCents(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(toCents(-1e300), std::numeric_limits<std::int64_t>::min());

  // Both sides are rounded before they are compared, and the result is the sign: 33.333... and
  // 33.33 are both 3333 cents, while 9.994 is 999 against 1000.
  EXPECT_EQ(compareCents(100.0 / 3, 33.33), 0);
  EXPECT_EQ(compareCents(10.004, 10), 0);
  EXPECT_EQ(compareCents(10.006, 10), 1);
  EXPECT_EQ(compareCents(9.994, 10), -1);
}

TEST(PriceRulesTest, PaymentsOnAnInvoice) {
  // What was paid is the total less the rest. An empty rest counts as 0, so the invoice then reads
  // as fully paid.
  EXPECT_DOUBLE_EQ(alreadyPaid(10000, 2500), 7500);
  EXPECT_DOUBLE_EQ(alreadyPaid(10000, {}), 10000);
  EXPECT_DOUBLE_EQ(alreadyPaid({}, {}), 0);

  struct Case {
    const char* what;
    double amount;
    std::optional<double> rest;
    bool fits;
  };
  const double third = 100.0 / 3;
  // The amount must not be negative nor exceed the rest in cents: 33.336 is 3334 cents against
  // 3333 and is refused. An empty rest counts as 0, so only a zero payment fits it.
  const Case cases[] = {
      {"zero", 0, 50, true},
      {"the whole rest", 50, 50, true},
      {"the shown rest of a longer decimal", 33.33, third, true},
      {"half a cent over", 33.336, third, false},
      {"a cent over", 50.01, 50, false},
      {"below zero", -1, 50, false},
      {"no rest", 0, {}, true},
      {"no rest, some amount", 1, {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(fitsRest(c.amount, c.rest), c.fits) << c.what;

  // 10000 due, 7000 paid before, 2999.999 now: the rest rounds to 0 cents.
  const double rest = restAfterPayment(10000, 7000, 2999.999);
  // The subtraction leaves binary noise around 0.001, hence a tolerance. Rounding happens only
  // when the status is decided.
  EXPECT_NEAR(rest, 0.001, 1e-9) << "the stored rest is not rounded";
  EXPECT_EQ(statusOf(rest, 10000), FactureStatus::PAYE);
  EXPECT_EQ(statusOf(restAfterPayment(10000, 0, 2500), 10000), FactureStatus::AVANCES);
  // An empty total counts as 0, and nothing due is paid.
  EXPECT_EQ(statusOf(restAfterPayment({}, 0, 0), 0), FactureStatus::PAYE);
}

}  // namespace
}  // namespace zelvora::price
