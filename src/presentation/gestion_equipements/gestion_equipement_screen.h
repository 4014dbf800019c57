#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "domain/models/category.h"
#include "domain/models/equipement.h"
#include "presentation/core/components/form_screen.h"
#include "presentation/core/x_auto_complete_text_form_field.h"

class QListView;
class QModelIndex;

namespace zelvora {

class EquipementCard;
class EquipementCardAdd;
class EquipementController;
class ListPage;
class NoDataWidget;
class Popover;
class XButton;
class XTextSearch;

// "/equipements": the search, on desktops the way to the categories and the
// category filter, the product cards, and on desktops the form of a new
// product beside them; on phones a "+" opens the form page.
class GestionEquipementScreen : public QWidget {
  Q_OBJECT

 public:
  GestionEquipementScreen(std::shared_ptr<EquipementController> controller, std::string route,
                          QWidget* parent = nullptr);

  XTextSearch* search() const { return search_; }
  // nullptr on desktops, or without the right to the route.
  XButton* plusButton() const { return plus_; }
  // nullptr on phones, or without the right to the route.
  XButton* categoriesButton() const { return categories_; }
  XAutoCompleteTextFormField<Category>* categoryFilter() const { return filter_; }
  QListView* listView() const { return list_; }
  NoDataWidget* noData() const;
  bool showsList() const;
  EquipementCard* cards() const { return cards_; }
  // nullptr on phones.
  EquipementCardAdd* sideForm() const;
  // Runs a card's action ("label", "order", "edit", "delete") on the shown
  // row, as a click does.
  void trigger(const QString& action, int row);
  // The order pop-over of the last "Commander".
  Popover* orderMenu() const;

 private:
  void buildSideForm();
  void cardAction(const QString& action, const QModelIndex& index, const QRect& rect);

  std::shared_ptr<EquipementController> controller_;
  std::string route_;
  XTextSearch* search_ = nullptr;
  XButton* plus_ = nullptr;
  XButton* categories_ = nullptr;
  XAutoCompleteTextFormField<Category>* filter_ = nullptr;
  ListPage* page_ = nullptr;
  QListView* list_ = nullptr;
  EquipementCard* cards_ = nullptr;
  QPointer<EquipementCardAdd> sideForm_;
  QPointer<Popover> orderMenu_;
  QMetaObject::Connection sideHolder_;
};

// "/equipements/create": the product form on the controller's
// `equipementEdit`; a save closes the page.
class AddEquipementScreen : public FormScreen<EquipementController, EquipementCardAdd> {
  Q_OBJECT

 public:
  explicit AddEquipementScreen(std::shared_ptr<EquipementController> controller);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* scroll_ = nullptr;
  QWidget* box_ = nullptr;
};

}  // namespace zelvora
