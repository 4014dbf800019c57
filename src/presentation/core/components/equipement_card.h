#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "domain/models/equipement.h"
#include "presentation/core/components/card_actions.h"
#include "presentation/core/components/kept_row_heights.h"

namespace zelvora {

// What an EquipementCard offers besides showing the product.
struct EquipementCardOptions {
  // "Commander" for a product with a supplier (and a role that may open the page).
  bool showCommandeMenu = false;
  bool edit = false;    // "Modifer"
  bool remove = false;  // "Supprimer"
};

// The card of a product: picture, name, code as a Code 128 symbol with its
// label's print button, description, the three prices, the stock and the
// initial quantity; tinted red while the stock is at or below the alert
// level. A deleted product shows nothing. Actions: "label", "order", "edit",
// "delete".
class EquipementCard final : public ActionCardDelegate {
  Q_OBJECT

 public:
  static constexpr QColor kAlertTint{0xF4, 0x43, 0x36, 51};  // red at 20 %
  static constexpr int kHeight = 186;

  explicit EquipementCard(EquipementCardOptions options, QObject* parent = nullptr);
  ~EquipementCard() override;

  // The code the card shows: codeBar, else the id in digits.
  static std::string codeOf(const Equipement& e);
  // The id stands in for a missing code (drawn in grey italics).
  static bool codeFromId(const Equipement& e);
  // The symbol's width: 10 per character, at least 100.
  static int barcodeWidth(const std::string& code);
  // The stock is at or below the alert level (empty values count as 0).
  static bool atAlert(const Equipement& e);
  // "12.00kg": a quantity with two decimals and the unit.
  static QString quantityText(const std::optional<std::int64_t>& quantity,
                              const std::optional<std::string>& unite);
  // The purchase, sale and sale-with-tax prices in the full currency form.
  static QString purchaseText(const Equipement& e);
  static QString saleText(const Equipement& e);
  static QString saleWithTaxText(const Equipement& e);

  const EquipementCardOptions& options() const { return options_; }
  void setOrderAccess(bool access) { orderAccess_ = access; }

  std::vector<Area> actionAreas(const QRect& card, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Lists longer than this lay out rows not built yet with the figures kept
  // since they were drawn, else one row of figures, so that a layout builds
  // no record; a row drawn with another height is laid out again.
  static constexpr int kExactHeightsUpTo = KeptRowHeights::kExactUpTo;

 protected:
  void paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;
  int cardHeight() const override { return kHeight; }
  // Taller on a narrow view, where the figures take two rows.
  bool uniformHeights() const override { return false; }
  QColor cardFill(const QModelIndex& index) const override;

 private:
  static constexpr int kTableRow = 44;
  static constexpr int kFigurePixels = 13;
  static constexpr int kColumnGap = 6;
  // What a card shows that takes time to work out (the figures' texts and
  // widths, the wrapped lines, the bars), kept per product between frames.
  // An entry serves only while the values it was worked out from are those
  // of the row's record and of the session now; otherwise it is made again.
  struct Row;
  Row& rowOf(const Equipement& e) const;
  // The figures' cells, row by row, in a table `width` wide starting at 0, 0.
  static const std::vector<std::vector<QRect>>& tableOf(Row& row, int width);

  struct Layout {
    QRect image, name, description, barcode, label, table, order, edit, remove;
  };
  Layout layoutOf(const QRect& card, Row& row) const;
  bool showsOrder(const Equipement& e) const;

  EquipementCardOptions options_;
  bool orderAccess_ = false;
  // Every listed row's figures are kept (a layout of the list asks each card
  // its height); the bars only for the rows drawn last.
  static constexpr std::size_t kKeptRows = 50'000;
  static constexpr std::size_t kRowsWithBars = 256;
  mutable std::unordered_map<std::int64_t, std::unique_ptr<Row>> rows_;
  mutable std::deque<std::int64_t> withBars_;  // oldest first
  // The width and height of the last card measured: the estimate of a row of
  // a long list whose record was not built yet.
  mutable std::pair<int, int> lastMeasured_{0, 0};
  // The application's font the rows were measured in.
  mutable QFont measuredIn_;
  mutable QPixmap printGlyph_;
};

}  // namespace zelvora
