#pragma once

#include <QColor>
#include <QStringList>
#include <array>
#include <functional>

#include "domain/models/facture.h"
#include "presentation/core/components/card_actions.h"

namespace zelvora {

// The card of an invoice: status and payment badges, the print menu, the
// reference and client, the date, one row per line with its prices as the
// documents print them (worked out once per change of the invoice or of the
// rates, not at every paint), the amounts, and "Nouveau payement" when the
// page offers it and some is left to pay. Its height follows its lines.
// Actions: "picture" (the client's picture), "print", "pay".
class FactureCard final : public ActionCardDelegate {
  Q_OBJECT

 public:
  // The texts of one line: name, quantity, price before tax, price, total.
  using LineTexts = std::array<QString, 5>;

  // `withPay`: the page records payments ("Nouveau payement").
  explicit FactureCard(bool withPay, QObject* parent = nullptr);

  // Whether the card of this invoice shows "Nouveau payement".
  static bool offersPay(const Facture& facture, bool withPay);
  static int heightOf(const Facture& facture, bool withPay);
  static std::vector<Area> areasOf(const QRect& card, const Facture& facture, bool withPay);
  // `option` and `index`: the row drawn, repainted when the picture comes.
  static void paintFacture(QPainter& p, const QRect& card, const Facture& facture, bool withPay,
                           const QStyleOptionViewItem& option, const QModelIndex& index);

  static QString statusLabel(const Facture& facture);
  static QColor statusColor(const Facture& facture);
  static QString payementLabel(const Facture& facture);
  // One entry per line; one empty line when the invoice has no list.
  static std::vector<LineTexts> lineTexts(const Facture& facture);
  // "Total(TTC)", "Remise", "Déjà payé", "Reste à payer".
  static QStringList amountTexts(const Facture& facture);
  // Where the four amounts (amountTexts) are drawn across a card from `left`, `width` wide:
  // none past its end, each figure whole where they can be.
  static std::vector<QRect> amountColumns(int left, int width, const QStringList& amounts);

  std::vector<Area> actionAreas(const QRect& card, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  void paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;
  bool uniformHeights() const override { return false; }

 private:
  bool withPay_;
};

// What the print menu of an invoice runs; tests replace them.
struct FacturePrintActions {
  std::function<void(const Facture&)> a4;      // the A4 preview, without share
  std::function<void(const Facture&)> ticket;  // the 72 mm ticket, not waited for
};
FacturePrintActions& facturePrintActions();

// The print menu of an invoice below `anchor`: "Grand format (A4)" (the menu
// closes, then the preview opens) and "Petit format (A3)" (then the close step).
Popover* openFacturePrintMenu(QWidget* anchor, const Facture& facture);

}  // namespace zelvora
