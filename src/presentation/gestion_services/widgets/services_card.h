#pragma once

#include <QPointer>

#include <functional>

#include "domain/models/equipement.h"
#include "presentation/core/delete_button.h"
#include "presentation/core/components/edit_remove_card.h"

class QListView;

namespace zelvora {



// The card of a service in the services list: its name, its description
// when it has one, its cost and its cost with the margin, "Modifer" and
// "Supprimer" (which asks "Continuer" / "Annuler" first). It checks no role.
// A deleted service shows nothing.
class ServicesCard final : public EditRemoveCard<Equipement> {
  Q_OBJECT

 public:
  ServicesCard(Callback onDelete, Callback onEdit, QObject* parent = nullptr);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The buttons of a card drawn in `rect` (the row's rectangle).
  QRect editButtonRect(const QRect& rect) const;
  QRect deleteButtonRect(const QRect& rect) const;
  // "edit" and "remove" (which asks first); `row` is the row's rectangle.
  std::vector<Area> actionAreas(const QRect& row, const QModelIndex& index) const override;
  // The confirmation of the last "Supprimer", while it is open.
  DeleteButton* confirmation() const { return confirmation_; }

  // The two amounts a card shows: the cost, and the cost with the margin.
  static QString costText(const Equipement& service);
  static QString costWithMarginText(const Equipement& service);

 protected:
  void paintCard(QPainter& painter, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;
  // Asks "Continuer" / "Annuler" first.
  void remove(const Equipement& service, const QRect& at) override;

 private:
  QPointer<DeleteButton> confirmation_;
};

}  // namespace zelvora
