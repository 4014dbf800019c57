#pragma once

#include <QListView>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include "presentation/core/components/list_page.h"
#include "presentation/core/x_button.h"

namespace zelvora {

// A feature's list screen: a ListPage fills it. What pages and tests reach of
// it is the page's: its search field, list, empty view and phone "+".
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

}  // namespace zelvora
