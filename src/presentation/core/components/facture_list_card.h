#pragma once

#include <QPointer>
#include <cstdint>

#include "presentation/core/components/card_actions.h"
#include "presentation/core/components/kept_row_heights.h"

class QAbstractItemView;

namespace zelvora {

struct Facture;

// The cards of a list of invoices and receipts: a record with a depositor is
// drawn as a receipt (RecetteCard), any other as an invoice (FactureCard).
// The card opens the print menu and the clients page itself; "pay" and
// "delete" go to the page through actionTriggered. Without actions (the
// dashboard) no card shows "Nouveau payement" or "Supprimer".
class FactureListCard final : public ActionCardDelegate {
  Q_OBJECT

 public:
  explicit FactureListCard(bool withActions, QObject* parent = nullptr);

  std::vector<Area> actionAreas(const QRect& card, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The print menu opened last; null when closed.
  Popover* openPopover() const { return popover_; }

 protected:
  void paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;
  bool uniformHeights() const override { return false; }
  // Opens the print menu or the clients page itself, then tells the page.
  bool runAction(const QString& action, const QModelIndex& index, QAbstractItemView* view,
                 const QRect& at) override;

 private:
  void act(const QString& action, const QModelIndex& index, const QRect& rect);

  // The height of a row, known once its record was at hand.
  int heightOf(const Facture& f, std::int64_t id) const;
  int estimatedHeight() const;

  bool withActions_;
  // So that a long list built on demand lays its rows out without building every record.
  mutable KeptRowHeights heights_;
  QPointer<QAbstractItemView> view_;
  QPointer<Popover> popover_;
};

}  // namespace zelvora
