#pragma once

#include <QString>

#include "domain/models/category.h"
#include "presentation/core/components/card_actions.h"

namespace zelvora {

// The card of a category or unit in the categories page's lists: the title
// in bold, the description when there is one, the count line of a category
// ("3 / 20 Produits"), and "Modifer" and "Supprimer" on the right. It checks
// no role. A deleted record shows nothing. Actions: "edit", "delete".
class CategoryCard : public ActionCardDelegate {
  Q_OBJECT

 public:
  // `countSuffix`: " Produits" or " Services"; none for units.
  explicit CategoryCard(QString countSuffix, QObject* parent = nullptr);

  // The count line of a category; a count or capacity the record lacks counts as 0.
  QString countLine(const Category& category) const;
  bool hasCountLine() const { return !countSuffix_.isEmpty(); }

  std::vector<Area> actionAreas(const QRect& card, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  void paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;
  int cardHeight() const override { return 84; }

 private:
  struct Layout {
    QRect edit, remove;
  };
  static Layout layoutOf(const QRect& card);

  QString countSuffix_;
};

// A product category: the count line ends in " Produits".
class CategoryProduitCard final : public CategoryCard {
  Q_OBJECT
 public:
  explicit CategoryProduitCard(QObject* parent = nullptr)
      : CategoryCard(QStringLiteral(" Produits"), parent) {}
};

// A service category: the count line ends in " Services".
class CategoryServiceCard final : public CategoryCard {
  Q_OBJECT
 public:
  explicit CategoryServiceCard(QObject* parent = nullptr)
      : CategoryCard(QStringLiteral(" Services"), parent) {}
};

// A unit: its symbol and label, no count line.
class UniteCard final : public CategoryCard {
  Q_OBJECT
 public:
  explicit UniteCard(QObject* parent = nullptr) : CategoryCard(QString(), parent) {}
};

}  // namespace zelvora
