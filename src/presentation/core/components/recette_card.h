#pragma once

#include <QStringList>

#include "domain/models/facture.h"
#include "presentation/core/components/card_actions.h"

namespace zelvora {

// The card of a cash receipt: its payment badge, date, description, who took
// the money and who handed it over, the amount paid in and the amount still
// missing, and "Supprimer" when the page offers it. Action: "delete".
class RecetteCard final : public ActionCardDelegate {
  Q_OBJECT

 public:
  explicit RecetteCard(bool withDelete, QObject* parent = nullptr);

  static int heightOf(const Facture& recette, bool withDelete);
  static std::vector<Area> areasOf(const QRect& card, const Facture& recette, bool withDelete);
  static void paintRecette(QPainter& p, const QRect& card, const Facture& recette,
                           bool withDelete);
  // "Encaise par" and "Depose par" ("" without a depositor).
  static QStringList peopleTexts(const Facture& recette);
  // "Montant verse" and "Manquant".
  static QStringList amountTexts(const Facture& recette);

  std::vector<Area> actionAreas(const QRect& card, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  void paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;
  bool uniformHeights() const override { return false; }

 private:
  bool withDelete_;
};

}  // namespace zelvora
