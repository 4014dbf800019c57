#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "domain/models/category.h"
#include "presentation/core/components/form_screen.h"
#include "presentation/core/components/side_form_opening.h"
#include "presentation/gestion_categories/widgets/category_card_add.h"

class QAbstractButton;
class QLabel;
class QListView;
class QModelIndex;

namespace zelvora {

class CategoryCard;
class CategoryController;
class ListPage;
class NoDataWidget;
class XButton;
class XTextSearch;

// "/category": the search, the tabs "Produit", "Services" and "Unités", the
// cards of the chosen kind and, on a desktop, the form of a new record of
// that kind beside them.
class GestionCategoryScreen : public QWidget {
  Q_OBJECT

 public:
  GestionCategoryScreen(std::shared_ptr<CategoryController> controller, std::string route,
                        QWidget* parent = nullptr);

  XTextSearch* search() const { return search_; }
  // nullptr on desktops, or without the right to the route.
  XButton* plusButton() const { return plus_; }
  QAbstractButton* tab(CategoryType type) const { return tabs_[static_cast<std::size_t>(type)]; }
  QListView* listView() const { return list_; }
  NoDataWidget* noData() const;
  bool showsList() const;
  CategoryCard* cards(CategoryType type) const { return cards_[static_cast<std::size_t>(type)]; }
  // nullptr on phones.
  CategoryCardAdd* sideForm() const { return sideForm_; }
  QLabel* sideTitle() const { return sideTitle_; }
  // Runs a card's action ("edit", "delete") on the shown row, as a click does.
  void trigger(const QString& action, int row);

  // The side panel's title for a kind.
  static QString newTitle(CategoryType type);
  // The creation route of a kind.
  static const char* createRoute(CategoryType type);

 private:
  void showType(CategoryType type);
  void buildSideForm();
  void cardAction(const QString& action, const QModelIndex& index, const QRect& rect);

  std::shared_ptr<CategoryController> controller_;
  std::string route_;
  XTextSearch* search_ = nullptr;
  XButton* plus_ = nullptr;
  std::array<QAbstractButton*, 3> tabs_{};
  std::array<CategoryCard*, 3> cards_{};
  ListPage* page_ = nullptr;
  QListView* list_ = nullptr;
  QLabel* sideTitle_ = nullptr;
  QPointer<CategoryCardAdd> sideForm_;
  QMetaObject::Connection sideHolder_;
  SideFormOpening<std::pair<std::shared_ptr<Category>, CategoryType>> sideOpening_;
};

// A full-page form of the categories page on the controller's `categoryEdit`;
// a save closes the page.
class AddCategoryScreen : public FormScreen<CategoryController, CategoryCardAdd> {
  Q_OBJECT

 public:
  AddCategoryScreen(std::shared_ptr<CategoryController> controller, const CategoryFormKind& kind,
                    QWidget* parent = nullptr);
};

// "/category/create-category-produit".
class AddCategoryProduitScreen final : public AddCategoryScreen {
  Q_OBJECT
 public:
  explicit AddCategoryProduitScreen(std::shared_ptr<CategoryController> controller)
      : AddCategoryScreen(std::move(controller), CategoryProduitCardAdd::kKind) {}
};

// "/category/create-category-service".
class AddCategoryServiceScreen final : public AddCategoryScreen {
  Q_OBJECT
 public:
  explicit AddCategoryServiceScreen(std::shared_ptr<CategoryController> controller)
      : AddCategoryScreen(std::move(controller), CategoryServiceCardAdd::kKind) {}
};

// "/category/create-category-unite".
class AddUniteScreen final : public AddCategoryScreen {
  Q_OBJECT
 public:
  explicit AddUniteScreen(std::shared_ptr<CategoryController> controller)
      : AddCategoryScreen(std::move(controller), UniteCardAdd::kKind) {}
};

}  // namespace zelvora
