#pragma once

#include <QWidget>
#include <memory>

#include "presentation/core/components/form_screen.h"
#include "presentation/core/components/list_screen.h"

class QToolButton;

namespace zelvora {

class DayStrip;
class PlanningCalendar;
class TacheCard;
class TacheCardAdd;
class TacheController;
class TacheDataSource;
struct Tache;

// "/plannings": a ListPage: the search field, the view switch and the day
// strip, the task cards or the calendar; on phones a "+" that opens the form
// page, on desktops the form of a new task in the side panel.
class GestionTacheScreen : public ListScreenOf<TacheController, TacheCard, TacheCardAdd> {
  Q_OBJECT

 public:
  GestionTacheScreen(std::shared_ptr<TacheController> controller, Router* router,
                     QWidget* parent = nullptr);
  ~GestionTacheScreen() override;

  QToolButton* viewSwitch() const { return switch_; }
  DayStrip* strip() const { return strip_; }
  PlanningCalendar* calendar() const { return calendar_; }
  // The body shown now: the empty view, the list or the calendar.
  QWidget* currentBody() const;

  // A card's "Modifier": the form page on that task.
  void editTache(const Tache& tache);

 private:
  QWidget* buildFilterRow();
  void updateBody();
  void openCalendar();
  void rebuildSideForm();

  QToolButton* switch_ = nullptr;
  DayStrip* strip_ = nullptr;
  PlanningCalendar* calendar_ = nullptr;
  std::unique_ptr<TacheDataSource> source_;
};

// "/plannings/create": the form on the task handed to it; a save closes the page.
class AddTacheScreen : public FormScreen<TacheController, TacheCardAdd> {
  Q_OBJECT

 public:
  explicit AddTacheScreen(std::shared_ptr<TacheController> controller);
};

// "/plannings/details": an empty page.
class DetailTacheScreen : public QWidget {
  Q_OBJECT

 public:
  explicit DetailTacheScreen(QWidget* parent = nullptr) : QWidget(parent) {}
};

}  // namespace zelvora
