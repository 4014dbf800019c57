#include "presentation/gestion_taches/calendar/planning_calendar.h"

namespace zelvora {

struct PlanningCalendar::State {
  const CalendarDataSource* source = nullptr;
  CalendarViewKind view = CalendarViewKind::Week;
  DateTime displayDate;
  std::optional<DateTime> selectedDate;
  DateTime min;
  DateTime max;
  QColor accent;
};

PlanningCalendar::PlanningCalendar(QWidget* parent) : QWidget(parent), state_(std::make_unique<State>()) {}
PlanningCalendar::~PlanningCalendar() = default;

void PlanningCalendar::setDataSource(const CalendarDataSource* source) {
  state_->source = source;
  update();
}
void PlanningCalendar::reload() { update(); }

void PlanningCalendar::setView(CalendarViewKind view) {
  if (state_->view == view) return;
  state_->view = view;
  update();
  emit viewChanged(view);
}
CalendarViewKind PlanningCalendar::view() const { return state_->view; }

void PlanningCalendar::setDisplayDate(DateTime date) {
  state_->displayDate = date;
  update();
  emit displayDateChanged(date);
}
DateTime PlanningCalendar::displayDate() const { return state_->displayDate; }
void PlanningCalendar::setSelectedDate(std::optional<DateTime> date) {
  state_->selectedDate = date;
  update();
}
std::optional<DateTime> PlanningCalendar::selectedDate() const { return state_->selectedDate; }
void PlanningCalendar::setNavigableRange(DateTime min, DateTime max) {
  state_->min = min;
  state_->max = max;
}
void PlanningCalendar::setAccentColor(QColor color) {
  state_->accent = color;
  update();
}

}  // namespace zelvora
