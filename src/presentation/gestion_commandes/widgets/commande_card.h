#pragma once

#include <QAbstractItemView>
#include <QPointer>
#include <QRect>
#include <QString>
#include <qcoro/qcorotask.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "domain/models/commande.h"
#include "presentation/core/popover.h"
#include "presentation/core/components/card_actions.h"
#include "presentation/core/components/kept_row_heights.h"
#include "presentation/gestion_commandes/widgets/livraison_dialog.h"

class QAbstractItemView;
class QListView;

namespace zelvora {

class CommandeServices;
class LivraisonDialog;

// The card of a purchase order: supplier, status badge, phone and print,
// date, amount, author and supplier, the ordered lines, and the cancel or
// delete button. The badge's menu changes the status when the page hands an
// onChange and the page's route is open to the role; moving an order to
// LIVRE offers to receive it into stock (once per order). Cancelling and
// deleting ask first.
class CommandeCard final : public ActionCardDelegate {
  Q_OBJECT

 public:
  using Callback = std::function<void(const Commande&)>;

  struct Callbacks {
    Callback onDelete;
    Callback onChange;
  };

  // Where each part of a card lies.
  struct Geometry {
    QRect picture;
    QRect badge;
    QRect phone;
    QRect print;
    QRect button;  // empty when not shown
    int tableTop = 0;
    int linesTop = 0;
  };

  CommandeCard(Callbacks callbacks, const std::string& route,
               std::shared_ptr<CommandeServices> services, QObject* parent = nullptr);

  // Sets the delegate on the view; cards are as tall as their lines.
  void installOn(QListView* view);

  bool menuEnabled() const { return access_ && static_cast<bool>(callbacks_.onChange); }
  bool buttonShown() const { return access_ && static_cast<bool>(callbacks_.onDelete); }
  Geometry geometryOf(const QRect& card, const Commande& commande) const;
  static QRect cardRectOf(const QRect& row) { return contentRect(row); }
  // "status" (its menu), "print", "contact" and "cancelOrDelete", as shown.
  std::vector<Area> actionAreas(const QRect& card, const QModelIndex& index) const override;
  int heightOf(const Commande& commande, int width) const;
  // Lists longer than this lay out rows not built yet with a kept or an
  // estimated height, so that a layout builds no record.
  static constexpr int kExactHeightsUpTo = KeptRowHeights::kExactUpTo;

  // " First Last (Role)"; an order without author reads as EMPLOYER.
  static QString authorText(const Commande& commande);
  // " Nom (phone)"; empty without supplier.
  static QString supplierText(const Commande& commande);
  // "12kg": the quantity, then the unit without a blank.
  static QString quantityText(const EquipementEmbedded& line);

  // A choice of the status menu, as the page's list shows `commande`.
  void chooseStatus(QAbstractItemView* view, Commande commande, CommandeStatus status);

  // The menu or confirmation opened last (tests); null when closed.
  Popover* openPopover() const { return popover_; }
  // The delivery dialog opened last; null when closed.
  LivraisonDialog* livraisonDialog() const { return livraison_; }

 protected:
  void paintCard(QPainter& painter, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool runAction(const QString& action, const QModelIndex& index, QAbstractItemView* view,
                 const QRect& at) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  void openStatusMenu(QAbstractItemView* view, const QRect& at, const Commande& commande);
  void openConfirmation(QAbstractItemView* view, const QRect& at, const Commande& commande);
  void openContact(QAbstractItemView* view, const QRect& at, const Commande& commande);
  void offerLivraison(QAbstractItemView* view, const Commande& commande);
  QCoro::Task<> loadLivraison(QPointer<QAbstractItemView> host, Commande commande);
  // The height of a row at `width`, kept by id; an order of one line until
  // its record was at hand.
  int keptHeight(const Commande& commande, std::int64_t id, int width) const;
  int estimatedHeight(int width) const;

  Callbacks callbacks_;
  bool access_ = false;
  std::shared_ptr<CommandeServices> services_;
  QPointer<Popover> popover_;
  QPointer<LivraisonDialog> livraison_;
  mutable KeptRowHeights heights_;
  mutable std::pair<int, int> estimate_{0, 0};  // width, height
};

}  // namespace zelvora
