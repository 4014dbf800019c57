#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "domain/models/category.h"
#include "domain/models/equipement.h"
#include "presentation/core/components/form_screen.h"
#include "presentation/core/components/list_screen.h"
#include "presentation/core/x_auto_complete_text_form_field.h"

class QListView;
class QModelIndex;

namespace zelvora {

class EquipementCard;
class EquipementCardAdd;
class EquipementController;
class Popover;
class XButton;

// "/equipements": the search, on desktops the way to the categories and the
// category filter, the product cards, and on desktops the form of a new
// product beside them; on phones a "+" opens the form page.
class GestionEquipementScreen
    : public ListScreenOf<EquipementController, EquipementCard, EquipementCardAdd> {
  Q_OBJECT

 public:
  GestionEquipementScreen(std::shared_ptr<EquipementController> controller, std::string route,
                          QWidget* parent = nullptr);

  // nullptr on desktops, or without the right to the route.
  XButton* plusButton() const { return addButton(); }
  // nullptr on phones, or without the right to the route.
  XButton* categoriesButton() const { return categories_; }
  XAutoCompleteTextFormField<Category>* categoryFilter() const { return filter_; }
  QListView* listView() const { return list(); }
  bool showsList() const;
  // The order pop-over of the last "Commander".
  Popover* orderMenu() const;

 private:
  void buildSideForm();
  // The cards' actions "label", "order", "edit", "delete".
  void cardAction(const QString& action, const QModelIndex& index, const QRect& rect) override;

  XButton* categories_ = nullptr;
  XAutoCompleteTextFormField<Category>* filter_ = nullptr;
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
