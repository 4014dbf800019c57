#pragma once

#include <QListView>
#include <QPointer>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>

#include "presentation/core/components/card_actions.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/x_button.h"

namespace zelvora {

// A feature's list screen: a ListPage fills it. What pages and tests reach of
// it is the page's: its search field, list, empty view and phone "+".
class RecordListModel;
class Router;

class ListScreen : public QWidget {
 public:
  ListPage* page() const { return page_; }
  XTextSearch* search() const { return page_->search(); }
  QListView* list() const { return page_->listView(); }
  NoDataWidget* noData() const { return page_->noData(); }
  // nullptr on desktops, or without an action.
  XButton* addButton() const { return page_->plusButton(); }

 protected:
  explicit ListScreen(QWidget* parent = nullptr) : QWidget(parent) {}

  // Fills the screen with `page` (taken over), naming its list `listName`
  // and its "+" `plusName`.
  void setPage(ListPage* page, const QString& listName, const QString& plusName = QString()) {
    page_ = page;
    page->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    page->listView()->setObjectName(listName);
    if (page->plusButton() && !plusName.isEmpty()) page->plusButton()->setObjectName(plusName);
  }

 private:
  ListPage* page_ = nullptr;
};

// A feature's list screen with what every one holds: its controller, the
// router it opens pages with (or the route whose rights it follows), the
// cards painted on the list and, on desktops, the side form. A feature's
// screen declares only what is its own.
template <class Controller, class Card, class Form>
class ListScreenOf : public ListScreen {
 public:
  Card* cards() const { return cards_; }
  // The form in the side panel; nullptr on phones.
  Form* sideForm() const { return dynamic_cast<Form*>(page()->sideForm()); }
  // The screen's own copy of the shown records; nullptr where the list shows
  // the controller's model.
  RecordListModel* model() const { return model_; }
  // Runs a card's action on the shown row, as a click on it does.
  void trigger(const QString& action, int row) { cards_->trigger(list(), row, action); }

 protected:
  ListScreenOf(std::shared_ptr<Controller> controller, Router* router, QWidget* parent)
      : ListScreen(parent), controller_(std::move(controller)), router_(router) {}
  ListScreenOf(std::shared_ptr<Controller> controller, std::string route, QWidget* parent)
      : ListScreen(parent), controller_(std::move(controller)), route_(std::move(route)) {}

  // Sends the cards' actions (those the card leaves to its page) to cardAction.
  void handleCardActions() {
    QObject::connect(cards_, &ActionCardDelegate::actionTriggered, this,
                     [this](const QString& action, const QModelIndex& index, const QRect& rect) {
                       cardAction(action, index, rect);
                     });
  }
  // A card's action on the record of `index`; `rect` is its area in the list.
  virtual void cardAction(const QString& /*action*/, const QModelIndex& /*index*/,
                          const QRect& /*rect*/) {}

  std::shared_ptr<Controller> controller_;
  QPointer<Router> router_;
  std::string route_;
  RecordListModel* model_ = nullptr;
  Card* cards_ = nullptr;
};

}  // namespace zelvora
