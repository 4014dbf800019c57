#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "presentation/core/components/form_screen.h"
#include "presentation/core/components/list_screen.h"

namespace zelvora {

class DepenseCard;
class DepenseCardAdd;
class DepenseController;
class RecordListFilter;
class RecordListModel;
class Router;
class XDropDownBase;

// The body of "/depenses": a ListPage: the search, the period drop-down, the
// expense cards; on desktops the request form in the side panel, on phones a
// "+" that opens the form page.
class GestionDepenseScreen : public ListScreen {
  Q_OBJECT

 public:
  GestionDepenseScreen(std::shared_ptr<DepenseController> controller, Router* router,
                       QWidget* parent = nullptr);

  QListView* listView() const { return list(); }
  DepenseCard* cards() const { return cards_; }
  RecordListModel* model() const { return model_; }
  XDropDownBase* periodDropDown() const { return period_; }
  // Null on phones.
  DepenseCardAdd* sideForm() const;
  // The empty-list view shows instead of the cards.
  bool showsNoData() const;

 private:
  QWidget* buildPeriod();
  void buildCards();
  void buildSideForm();
  void openForm();

  std::shared_ptr<DepenseController> controller_;
  QPointer<Router> router_;
  RecordListModel* model_ = nullptr;
  RecordListFilter* filter_ = nullptr;
  DepenseCard* cards_ = nullptr;
  XDropDownBase* period_ = nullptr;
};

// The body of "/depenses/create": the request form on the controller's
// edited expense; saving closes the page.
class AddDepenseScreen : public FormScreen<DepenseController, DepenseCardAdd> {
  Q_OBJECT

 public:
  explicit AddDepenseScreen(std::shared_ptr<DepenseController> controller);
};

}  // namespace zelvora
