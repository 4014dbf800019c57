#pragma once

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "domain/models/tache.h"
#include "presentation/core/popover.h"
#include "presentation/core/components/card_actions.h"

class QAbstractItemView;
class QListView;

namespace zelvora {

// The card of a task in the planning list: its status badge (a menu when the
// page's route is open to the role), title, description, dates, assignee and
// client with their contact menus, and a part that expands to the products,
// measures, catalogue, documents and pictures of finished work. "Modifier",
// "Annuler la tache" and "Supprimer la tache" show when the route is open to
// the role; cancelling and deleting ask first. Cards are as high as their
// content.
class TacheCard final : public ActionCardDelegate {
  Q_OBJECT

 public:
  using Callback = std::function<void(const Tache&)>;

  struct Callbacks {
    Callback onDelete;
    Callback onEdit;
    Callback onChange;
  };

  // Where each part of a card lies; empty rectangles for parts not shown.
  struct Geometry {
    QRect status;
    QRect assigneeContact;
    QRect clientContact;
    std::vector<QRect> productCrosses;
    QRect buttonRow;
    QRect more;
    QRect edit;
    QRect cancelOrDelete;
    int height = 0;  // of the content
  };

  // `route` is the route of the page that shows the cards.
  TacheCard(Callbacks callbacks, const std::string& route, QObject* parent = nullptr);

  // Installs the card on `view`, rows of their own heights.
  void installOn(QListView* view);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  bool access() const { return access_; }
  bool isExpanded(const Tache& tache) const;
  Geometry geometryOf(const QRect& card, const Tache& tache) const;
  // The card's inner rectangle for a row's rectangle in the view.
  static QRect cardRectOf(const QRect& row) { return contentRect(row); }
  // "status" (its menu, on an allowed route), "assigneeContact" and
  // "clientContact" (their contact menus), "removeProduct<i>" (the cross of
  // the i-th product of an expanded card), "edit", "cancelOrDelete", "more"
  // and "expand" (the rest of the button row), as shown.
  std::vector<Area> actionAreas(const QRect& card, const QModelIndex& index) const override;

  static QString statusLabel(const Tache& tache);
  // "First Last" of the assignee.
  static QString assigneeName(const Tache& tache);

  // The status menu or contact menu opened last (tests); null when closed.
  Popover* openPopover() const { return popover_; }

 protected:
  void paintCard(QPainter& painter, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;
  bool runAction(const QString& action, const QModelIndex& index, QAbstractItemView* view,
                 const QRect& at) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  void openStatusMenu(QAbstractItemView* view, const QRect& at, QAbstractItemModel* model,
                      const Tache& tache);
  void askThen(QAbstractItemView* view, QString title, QString content, QString confirm,
               std::function<void()> then);
  void toggle(const Tache& tache);
  // The width of `text` in `font`, measured once per font and text.
  int advance(const QFont& font, const QString& text) const;

  Callbacks callbacks_;
  bool access_ = false;
  QPointer<QListView> view_;
  QPointer<Popover> popover_;
  std::unordered_set<std::int64_t> expanded_;
  // Widths measured, by font (the application's font may change).
  mutable std::vector<std::pair<QFont, QHash<QString, int>>> widths_;
};

}  // namespace zelvora
