#pragma once

#include "domain/models/fourniseur.h"
#include "presentation/core/components/card_actions.h"

namespace zelvora {

// The card of a supplier: a round photo in the colour of its name, the name
// and the address; with the role's access to the page, the contact chip,
// "Modifier" and "Supprimer". Actions: "photo", and with access "contact",
// "edit", "delete".
class FournisseurCard final : public ActionCardDelegate {
  Q_OBJECT

 public:
  explicit FournisseurCard(bool roleAccess, QObject* parent = nullptr);

  std::vector<Area> actionAreas(const QRect& card, const QModelIndex& index) const override;
  bool roleAccess() const { return roleAccess_; }

 protected:
  void paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;
  int cardHeight() const override { return roleAccess_ ? 120 : 80; }

 private:
  struct Layout {
    QRect photo, name, adresse, chip, edit, remove;
  };
  Layout layoutOf(const QRect& card, const Fourniseur& f) const;

  bool roleAccess_;
};

}  // namespace zelvora
