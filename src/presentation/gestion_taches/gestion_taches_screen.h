#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class QListView;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace zelvora {

class DayStrip;
class NoDataWidget;
class PlanningCalendar;
class RecordListModel;
class Router;
class TacheCard;
class TacheCardAdd;
class TacheController;
class TacheDataSource;
class XButton;
class XTextSearch;
struct Tache;

// "/plannings": the view switch, the search field, the day strip and the
// task cards or the calendar; on phones a "+" that opens the form page, on
// desktops the form of a new task beside them.
class GestionTacheScreen : public QWidget {
  Q_OBJECT

 public:
  GestionTacheScreen(std::shared_ptr<TacheController> controller, Router* router,
                     QWidget* parent = nullptr);
  ~GestionTacheScreen() override;

  QToolButton* viewSwitch() const { return switch_; }
  XTextSearch* search() const { return search_; }
  DayStrip* strip() const { return strip_; }
  QListView* list() const { return list_; }
  RecordListModel* model() const { return model_; }
  TacheCard* card() const { return card_; }
  NoDataWidget* noData() const { return noData_; }
  PlanningCalendar* calendar() const { return calendar_; }
  XButton* addButton() const { return add_; }
  TacheCardAdd* sideForm() const { return sideForm_; }
  // The body shown now: the empty view, the list or the calendar.
  QWidget* currentBody() const;

  // A card's "Modifier": the form page on that task.
  void editTache(const Tache& tache);

 private:
  void updateBody();
  void openCalendar();
  void rebuildSideForm();

  std::shared_ptr<TacheController> controller_;
  QPointer<Router> router_;
  QToolButton* switch_ = nullptr;
  XTextSearch* search_ = nullptr;
  XButton* add_ = nullptr;
  DayStrip* strip_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QListView* list_ = nullptr;
  RecordListModel* model_ = nullptr;
  TacheCard* card_ = nullptr;
  NoDataWidget* noData_ = nullptr;
  PlanningCalendar* calendar_ = nullptr;
  std::unique_ptr<TacheDataSource> source_;
  QVBoxLayout* sideColumn_ = nullptr;
  QScrollArea* sideScroll_ = nullptr;
  TacheCardAdd* sideForm_ = nullptr;
};

// "/plannings/create": the form on the task handed to it; a save closes the page.
class AddTacheScreen : public QWidget {
  Q_OBJECT

 public:
  explicit AddTacheScreen(std::shared_ptr<TacheController> controller, QWidget* parent = nullptr);

  TacheCardAdd* form() const { return form_; }

 private:
  std::shared_ptr<TacheController> controller_;
  TacheCardAdd* form_ = nullptr;
};

// "/plannings/details": an empty page.
class DetailTacheScreen : public QWidget {
  Q_OBJECT

 public:
  explicit DetailTacheScreen(QWidget* parent = nullptr) : QWidget(parent) {}
};

}  // namespace zelvora
