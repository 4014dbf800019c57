#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "domain/models/ennum/equipement_type.h"
#include "domain/models/ennum/facture_status.h"

// Selling prices, sale totals and payment statuses. A unit price is rounded
// to the cent when it is priced, each line's amounts are its rounded unit
// price times its quantity, rounded to the cent, and a total is the sum of its
// rounded lines: what a document shows adds up to what it totals. Amounts are
// compared and statuses decided on values rounded to the cent.
namespace zelvora::price {

// A structure's rates in percent; an empty rate counts as 0.
struct Rates {
  std::optional<double> margeProduit;  // margin of articles without their own
  std::optional<double> tva;           // tax rate
  std::optional<double> remise;        // discount when the seller types none
};

// What a price reads of an article or of an invoice line.
struct Line {
  std::optional<double> prix;
  std::optional<double> margeProduit;
  std::optional<std::int64_t> qteSelectionne;
  std::optional<EquipementType> equipementType;
};

// Works for Equipement and EquipementEmbedded.
template <class Item>
Line lineOf(const Item& item) {
  return Line{item.prix, item.margeProduit, item.qteSelectionne, item.equipementType};
}

// Works for Structure and SaleRates.
template <class S>
Rates ratesOf(const S& structure) {
  return Rates{structure.margeProduit, structure.tva, structure.remise};
}

// The line's own margin when set (0 included), else the structure's, else 0.
double marginOf(const Line& line, const Rates& rates);
// Every article but a SERVICE pays the tax.
bool isTaxed(const Line& line);

// The margin in percent that makes `sellingPrice` out of the purchase price
// `prix`: (s - p) × 100 / p. None when it cannot be had (no purchase price, a
// price of 0, or a result that is not a finite number).
std::optional<double> marginFor(double sellingPrice, std::optional<double> prix);

// An amount rounded to the cent, half a cent away from zero on its decimal
// value (centsText).
double cents(double amount);

// p × (1 + m / 100), to the cent.
double sellingPrice(const Line& line, const Rates& rates);
// The selling price × (1 + t / 100), to the cent; the selling price itself for
// a SERVICE.
double priceWithTax(const Line& line, const Rates& rates);
// q × the price with tax, to the cent.
double lineTotalWithTax(const Line& line, const Rates& rates);
// q × the selling price, to the cent.
double lineTotalBeforeTax(const Line& line, const Rates& rates);
// What a line cost: q × p, to the cent.
double lineCost(const Line& line);
// For a product or an untyped line, its amount before tax less its cost, so
// that the margins add up with the amounts shown; 0 for other lines.
double materialMargin(const Line& line, const Rates& rates);
// q × p for a SERVICE line, p taken to the cent as a line without margin
// shows it; 0 otherwise.
double labour(const Line& line);

// A purchase: the sum of its lines, each the quantity × the unit price to the
// cent, an empty quantity or price counting as 0; no margin and no tax.
struct PurchaseLine {
  std::optional<std::int64_t> quantity;
  std::optional<double> prix;
};
double purchaseLineTotal(const PurchaseLine& line);
double purchaseTotal(std::span<const PurchaseLine> lines);

// The sums over the lines of a cart or an invoice, each the sum of the
// lines' rounded amounts.
struct Totals {
  double withTax = 0;         // lines total
  double beforeTax = 0;       // discount not taken off
  double materialMargin = 0;
  double labour = 0;
};
Totals totalsOf(std::span<const Line> lines, const Rates& rates);

// The discount, to the cent: the typed amount when there is one, else the
// lines total × the structure's discount rate / 100.
double discountOf(std::optional<double> typed, double linesTotal, const Rates& rates);

// An amount in whole cents, half a cent rounded away from zero on its decimal
// value (centsText).
std::int64_t toCents(double amount);
// -1, 0 or 1 as a is below, at or above b, both rounded to the cent.
int compareCents(double a, double b);

// What remains to pay of a total after a payment: total - paid to the cent,
// or 0 when the payment covers the total to the cent (each rounded to the cent).
double restToPay(double total, double paid);
// PAYE when the rest is 0 to the cent (or below), AVANCES when it is below
// the total, NON_PAYE otherwise.
FactureStatus statusOf(double rest, double total);
// What has been paid of an invoice: total - rest; empty amounts count as 0.
double alreadyPaid(std::optional<double> montantTotal, std::optional<double> resteApayer);

// The rest after one more payment on an invoice: total - (already paid +
// amount), not clipped; statusOf decides what it means.
double restAfterPayment(std::optional<double> montantTotal, double alreadyPaid, double amount);
// Whether an amount may be paid on an invoice with that rest: from 0 to the
// whole rest, both compared to the cent; an empty rest counts as 0.
bool fitsRest(double amount, std::optional<double> resteApayer);

// A sale at the cash desk.
struct Sale {
  Totals totals;
  double discount = 0;
  double montantTotal = 0;    // lines total - discount, to the cent
  double montantARendre = 0;  // received - montantTotal; negative while short
  double rest = 0;            // left to pay after the amount received
  FactureStatus status = FactureStatus::NON_PAYE;
};
Sale saleOf(std::span<const Line> lines, const Rates& rates, std::optional<double> typedDiscount,
            double received);

}  // namespace zelvora::price
