#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class QListView;
class QStackedWidget;
class QVBoxLayout;

namespace zelvora {

class DepenseCard;
class DepenseCardAdd;
class DepenseController;
class RecordListFilter;
class RecordListModel;
class Router;
class XTextSearch;
class XDropDownBase;
class XButton;

// The body of "/depenses": the period drop-down, the search, the expense
// cards; on desktops the request form beside them, on phones a "+" that opens
// the form page.
class GestionDepenseScreen : public QWidget {
  Q_OBJECT

 public:
  GestionDepenseScreen(std::shared_ptr<DepenseController> controller, Router* router,
                       QWidget* parent = nullptr);

  QListView* listView() const { return list_; }
  DepenseCard* cards() const { return cards_; }
  RecordListModel* model() const { return model_; }
  XTextSearch* search() const { return search_; }
  XDropDownBase* periodDropDown() const { return period_; }
  // Null on desktops.
  XButton* addButton() const { return add_; }
  // Null on phones.
  DepenseCardAdd* sideForm() const;
  // The empty-list view shows instead of the cards.
  bool showsNoData() const;

 private:
  QWidget* buildList();
  void buildSideForm();
  void openForm();

  std::shared_ptr<DepenseController> controller_;
  QPointer<Router> router_;
  RecordListModel* model_ = nullptr;
  RecordListFilter* filter_ = nullptr;
  QListView* list_ = nullptr;
  DepenseCard* cards_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  XTextSearch* search_ = nullptr;
  XDropDownBase* period_ = nullptr;
  XButton* add_ = nullptr;
  QVBoxLayout* sidePanel_ = nullptr;
  QPointer<DepenseCardAdd> sideForm_;
};

// The body of "/depenses/create": the request form on the controller's
// edited expense; saving closes the page.
class AddDepenseScreen : public QWidget {
  Q_OBJECT

 public:
  explicit AddDepenseScreen(std::shared_ptr<DepenseController> controller,
                            QWidget* parent = nullptr);

  DepenseCardAdd* form() const { return form_; }

 private:
  std::shared_ptr<DepenseController> controller_;
  DepenseCardAdd* form_ = nullptr;
};

}  // namespace zelvora
