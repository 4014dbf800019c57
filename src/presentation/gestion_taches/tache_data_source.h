#pragma once

#include "core/observable.h"
#include "domain/models/tache.h"
#include "presentation/gestion_taches/calendar/planning_calendar.h"

namespace zelvora {

// What the calendar reads of the planning: every loaded task (not the shown
// subset) and the resources, both the controller's own lists. Times are
// given in local time; a task shows in its assignee's colour.
class TacheDataSource final : public CalendarDataSource {
 public:
  TacheDataSource(const ObservableList<Tache>& appointments,
                  const ObservableList<CalendarResource>& resources)
      : appointments_(appointments), resources_(resources) {}

  int appointmentCount() const override { return static_cast<int>(appointments_.size()); }
  QString subject(int index) const override;
  // The start, now when missing.
  DateTime startTime(int index) const override;
  // The end; the start when there is no end; now when there is neither.
  DateTime endTime(int index) const override;
  bool isAllDay(int index) const override;
  // The assignee's colour; black without assignee or colour.
  QColor color(int index) const override;
  QString notes(int index) const override;
  // The assignee's id, 0 without one.
  std::vector<std::int64_t> resourceIds(int index) const override;
  const std::vector<CalendarResource>& resources() const override { return resources_.items(); }

 private:
  const Tache& at(int index) const { return appointments_[static_cast<std::size_t>(index)]; }

  const ObservableList<Tache>& appointments_;
  const ObservableList<CalendarResource>& resources_;
};

}  // namespace zelvora
