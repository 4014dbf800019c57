#pragma once

#include <QAbstractItemModel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QListView;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace zelvora {

class NoDataWidget;
class PageController;
class XButton;
class XTextSearch;

// The body of the list pages. Phones: the search field with a "+" button
// (when given an action) above the list. Desktops: the search field and the
// list on three fifths of the width, a scrolling side panel with a bold title
// (none for an empty title) and a form on the other two. The empty view of
// the page's controller stands in for the list while it shows no row. A page
// without search gives a null search field. The list lays its cards out as
// wide as itself, again at each resize. The search field shows the search its
// controller keeps (`PageController::searchOf`), which a page built again
// over a live controller runs again, so the list is always what the field
// says; a new search shows its first hits at the top of the list.
class ListPage : public QWidget {
  Q_OBJECT

 public:
  // How a desktop page departs from the above.
  struct Layout {
    // Without it the list takes the whole width.
    bool sidePanel = true;
    // The search field in a tinted band across the top (350 wide, 70 high),
    // the list and the panel under it.
    bool searchBand = false;
  };

  ListPage(PageController* controller, QAbstractItemModel* shown, XTextSearch* search,
           std::function<void()> onPlus, const QString& sideTitle, QWidget* parent = nullptr);
  ListPage(PageController* controller, QAbstractItemModel* shown, XTextSearch* search,
           std::function<void()> onPlus, const QString& sideTitle, Layout layout,
           QWidget* parent = nullptr);

  QListView* listView() const { return views_.list; }
  NoDataWidget* noData() const { return views_.noData; }
  XTextSearch* search() const { return search_; }
  // nullptr on desktops, or without an action.
  XButton* plusButton() const { return plus_; }
  // nullptr on phones.
  QWidget* sidePanel() const { return side_; }
  // Puts `form` (taken over) into the side panel in place of the one before.
  void setSideForm(QWidget* form);
  // Puts `row` (taken over; filter chips, pickers...) between the search
  // field and the list, in place of the one before. A page without a search
  // field (`search` nullptr) shows it in the search field's place.
  void setFilterRow(QWidget* row);
  QWidget* filterRow() const { return filterRow_; }
  // Shows `model` in the list (a page that switches between lists).
  void setShownModel(QAbstractItemModel* model);
  QAbstractItemModel* shownModel() const { return shown_; }
  QWidget* sideForm() const { return sideForm_; }
  bool showsList() const;
  // Puts `view` (taken over; a calendar...) in the list's place, shown while
  // showOtherView(true) instead of the list or the empty view.
  void setOtherView(QWidget* view);
  void showOtherView(bool shown);
  // The list, the empty view or the other view: the one shown now.
  QWidget* currentView() const;
  // The side panel is never narrower than `width` (the list gives way).
  void setSideMinimumWidth(int width);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void updateEmpty();
  void followShown();
  void followSearch(PageController* controller);

  QPointer<QAbstractItemModel> shown_;
  XTextSearch* search_ = nullptr;
  XButton* plus_ = nullptr;
  QWidget* band_ = nullptr;
  // What the list's place shows: the list, the empty view or the other view.
  struct Views {
    QStackedWidget* stack = nullptr;
    QListView* list = nullptr;
    NoDataWidget* noData = nullptr;
    QPointer<QWidget> other;
    bool otherShown = false;
  } views_;
  QWidget* left_ = nullptr;
  QWidget* side_ = nullptr;
  QVBoxLayout* sideColumn_ = nullptr;
  QPointer<QWidget> sideForm_;
  QVBoxLayout* column_ = nullptr;
  QHBoxLayout* searchRow_ = nullptr;
  QPointer<QWidget> filterRow_;
  QList<QMetaObject::Connection> shownLinks_;
  int sideMinimum_ = 0;
};

}  // namespace zelvora
