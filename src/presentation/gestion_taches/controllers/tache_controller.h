#pragma once

#include <QDate>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/observable.h"
#include "core/page_controller.h"
#include "presentation/core/save_flow.h"
#include "domain/models/tache.h"
#include "infrastructure/dal/services/tache_services.h"
#include "presentation/gestion_taches/calendar/planning_calendar.h"

namespace zelvora {

// One item of the day strip: "Tout" (no date) or one day.
struct DayEntry {
  QString day;        // "*" or the day of the month, two digits
  DateTime date;      // the day's date-time (a fixed date for "Tout")
  QString dayString;  // "Tout" or the short weekday name
  bool selected = false;
  int marked = 0;     // tasks that fall on the day (all tasks for "Tout")

  bool isAll() const { return day == QStringLiteral("*"); }
  friend bool operator==(const DayEntry&, const DayEntry&) = default;
};

// The planning pages' controller: the tasks the signed-in user may see, the
// shown subset (search, selected day), the ten-day strip, one calendar
// resource per task, and the tasks the two forms edit.
class TacheController : public PageController {
  Q_OBJECT

 public:
  // Stores a message for the assignee and schedules its reminder: the time,
  // the subtitle, the title and the receiver.
  using ScheduleNotify =
      std::function<void(DateTime at, std::string subtitle, std::string title, std::int64_t userId)>;

  explicit TacheController(std::shared_ptr<TacheServices> services, QObject* parent = nullptr);

  QCoro::Task<> onReady() override;

  // Reloads the tasks and the calendar resources, then the strip.
  QCoro::Task<> getAllTache();
  // Rebuilds the strip from `startDate` and re-applies the day filter.
  void computeDate();
  // Shows the tasks that fall on `day` (every task for none), then refreshApp.
  void filterActiviteCollaborateurBySelectedDay(std::optional<QDate> day);
  // The loaded tasks that fall on `day`, every one for none.
  std::vector<Tache> haveActiviteCollaborateurThisSelectedDay(std::optional<QDate> day) const;
  // Stores the form's task: a new one as "to come" with a new reference; an
  // edited one keeps its status, reference, creator and creation time. Once
  // stored, the assignee gets a message and a reminder. The lists, the strip
  // and the calendar follow the store's reports (no reload).
  QCoro::Task<> addNewTache(Tache tache, bool saveAndBack = true);
  // Stores a status change or a cancellation made on a card.
  QCoro::Task<> updateTache(Tache tache);
  // Deletes the task logically; the lists follow the store's report.
  QCoro::Task<> deletedTache(Tache tache);
  // The loaded tasks whose label or description holds `text`, ignoring case.
  // It stays in force over a reload; a day chosen drops it, its field emptied.
  void searchTache(const QString& text);
  void refreshApp() { refreshFlag.set(!refreshFlag.value()); }

  // A strip item: its day selected (none for "Tout").
  void selectDay(std::optional<QDate> day);
  // A tap on the calendar: the strip starts at the tapped day (now without
  // a date) with that day selected.
  void calendarTapped(std::optional<DateTime> date);

  // A task of the signed-in user, to come.
  static Tache defaultTache();
  // The local calendar days a task covers: from its start (now when missing)
  // to its end (its start when missing, now when it has neither).
  static QDate firstDay(const Tache& tache);
  static QDate lastDay(const Tache& tache);
  static bool fallsOn(const Tache& tache, const QDate& day);
  // Whether the allow-list of the signed-in user's role holds the page on
  // screen ("/plannings" when none): then every task of the structure shows,
  // else only the tasks assigned to them or that they created. Every role
  // has "/plannings".
  static bool seesEveryTask();

  void setScheduleNotify(ScheduleNotify notify) { notify_ = std::move(notify); }

  const std::shared_ptr<TacheServices> services;

  ObservableList<Tache> listTache;
  ObservableList<Tache> listTacheDisplay;
  ObservableList<CalendarResource> calendarResources;
  Observable<bool> refreshFlag{false};
  Observable<bool> showList{true};
  Observable<Tache> tacheEdit;
  Observable<Tache> tacheSideForm;
  Observable<CalendarViewKind> calendarView{CalendarViewKind::Week};
  ObservableList<DayEntry> days;
  Observable<DateTime> startDate;
  Observable<std::optional<QDate>> selectedDay;

 private:
  SaveSteps<Tache> saveSteps();
  // The loaded tasks all shown, their calendar resources, the strip.
  void showLoaded();
  // The day filter takes over from the search: the search field empties.
  void dropSearch();
  ScheduleNotify notify_;
  // What the last load showed: every task, or one's own.
  bool everyTask_ = false;
  QString searchInForce_;
};

}  // namespace zelvora
