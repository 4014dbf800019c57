#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <string>

#include "domain/models/depense.h"
#include "presentation/core/popover.h"
#include "presentation/core/components/card_actions.h"

class QAbstractItemView;

namespace zelvora {

// The card of an expense in a list: its type, state and recurrence badges,
// label, comment, date, amount, requester and approver, and the actions its
// page hands it. The state and recurrence badges open a menu when the page's
// route is open to the user's role and the page handles changes (onUpdate);
// a choice records the signed-in user as approver. Given no callback the card
// is read-only.
class DepenseCard final : public ActionCardDelegate {
  Q_OBJECT

 public:
  using Callback = std::function<void(const Depense&)>;

  struct Callbacks {
    Callback onDelete;
    Callback onEdit;
    Callback onUpdate;
  };

  // Where each part of a card lies.
  struct Geometry {
    QRect type;
    QRect state;
    QRect recurrence;
    QRect edit;    // empty when not shown
    QRect remove;  // empty when not shown
  };

  // `route` is the route of the page that shows the cards.
  DepenseCard(Callbacks callbacks, const std::string& route, QObject* parent = nullptr);

  bool menusEnabled() const { return access_ && static_cast<bool>(callbacks_.onUpdate); }
  // The action row shows on an allowed route, or for a pending expense.
  bool actionsShown(const Depense& depense) const;
  Geometry geometryOf(const QRect& card, const Depense& depense) const;
  // The card's inner rectangle for a row's rectangle in the view.
  static QRect cardRectOf(const QRect& row) { return contentRect(row); }
  // "state" and "recurrence" (their menus), "edit" and "remove", as shown.
  std::vector<Area> actionAreas(const QRect& card, const QModelIndex& index) const override;

  // " First Last (Role)"; the role of an account without one reads as EMPLOYER.
  static QString personText(const UserAccountEmbedded* user);
  static QString typeLabel(const Depense& depense);
  static QString stateLabel(const Depense& depense);
  static QString recurrenceLabel(const Depense& depense);

  // A choice of the state or recurrence menu: sets it, records the signed-in
  // user as approver and hands the expense to onUpdate.
  void chooseState(Depense depense, DemandeDepenseState state) const;
  void chooseRecurrence(Depense depense, RecurrencePeriod period) const;

  // The menu or confirmation opened last (tests); null when closed.
  Popover* openPopover() const { return popover_; }

 protected:
  void paintCard(QPainter& painter, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;
  int cardHeight() const override { return 206; }
  bool runAction(const QString& action, const QModelIndex& index, QAbstractItemView* view,
                 const QRect& at) override;
  // The badges' tooltips.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  // The signed-in user as the expense's validator, then the page's update.
  void updateSigned(Depense depense) const;
  // The menu of every value of E beside `at`, `width` wide, in the colour of
  // the badge showing `current`; a choice runs `choose` on the expense.
  template <class E>
  void openValueMenu(QAbstractItemView* view, const QRect& at, const Depense& depense, int width,
                     const QString& current, void (DepenseCard::*choose)(Depense, E) const);
  void openDeleteConfirmation(QAbstractItemView* view, const QRect& at, const Depense& depense);

  Callbacks callbacks_;
  bool access_ = false;
  QPointer<Popover> popover_;
};

}  // namespace zelvora
