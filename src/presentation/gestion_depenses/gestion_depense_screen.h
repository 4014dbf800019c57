#pragma once

#include <QWidget>
#include <memory>

#include "presentation/core/components/form_screen.h"
#include "presentation/core/components/list_screen.h"

namespace zelvora {

class DepenseCard;
class DepenseCardAdd;
class DepenseController;
class RecordListFilter;
class XDropDownBase;

// The body of "/depenses": a ListPage: the search, the period drop-down, the
// expense cards; on desktops the request form in the side panel, on phones a
// "+" that opens the form page.
class GestionDepenseScreen
    : public ListScreenOf<DepenseController, DepenseCard, DepenseCardAdd> {
  Q_OBJECT

 public:
  GestionDepenseScreen(std::shared_ptr<DepenseController> controller, Router* router,
                       QWidget* parent = nullptr);

  QListView* listView() const { return list(); }
  XDropDownBase* periodDropDown() const { return period_; }
  // The empty-list view shows instead of the cards.
  bool showsNoData() const;

 private:
  QWidget* buildPeriod();
  void buildCards();
  void buildSideForm();
  void openForm();

  RecordListFilter* filter_ = nullptr;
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
