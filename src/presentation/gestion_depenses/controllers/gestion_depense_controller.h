#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/observable.h"
#include "core/page_controller.h"
#include "domain/models/depense.h"
#include "infrastructure/dal/services/depense_services.h"

namespace zelvora {

class RecordListFilter;
class RecordListModel;

// One choice of the period drop-down.
struct DepensePeriod {
  int id = 0;
  std::string label;
};

// The controller of the expenses pages ("/depenses" and its form): the
// expenses of the chosen period, the search, and the saves, changes and
// deletions of the cards and forms.
class DepenseController : public PageController {
  Q_OBJECT

 public:
  // Where a requester's notification goes: route, subtitle, title, receiver.
  using Notify = std::function<void(std::string route, std::string subtitle, std::string title,
                                    std::int64_t userId)>;
  // Closes the form page after a save.
  using Back = std::function<void()>;

  explicit DepenseController(std::shared_ptr<DepenseServices> depenseServices);

  QCoro::Task<> onReady() override;

  // Reloads the expenses created within the selected period (their ids and
  // change times; a record is built when its card is drawn); the search in
  // force stays.
  QCoro::Task<> getAllDepense();
  // Stores the expense as a pending request through saveRecord (a new one,
  // or an edit, which keeps its createAt) and once it is stored notifies its
  // requester; both forms then start from a new empty expense, a toast
  // reports and, with saveAndBack, the form page closes. Returns the stored
  // id (0 when the store failed, which shows the error toast). The list
  // follows the store's reports (no reload).
  QCoro::Task<std::int64_t> addNewDepense(Depense depense, bool saveAndBack = true);
  // Saves a state or recurrence change; the list follows the store's report.
  QCoro::Task<> updateDepense(Depense depense);
  // Deletes the expense logically; the list follows the store's report.
  QCoro::Task<> deletedDepense(Depense depense);
  // Shows the expenses whose label or comment holds the text (ignoring
  // case); all of them for an empty text.
  void searchDepense(const QString& text);
  void refreshApp() { refreshFlag = !refreshFlag(); }

  // The start of a period of the drop-down, local time, from `now`.
  static DateTime periodStart(int periodId, const DateTime& now);
  // "Jean demande 15000.0 pour: Loye"
  static std::string notificationTitle(const Depense& depense);

  void setNotify(Notify notify) { notify_ = std::move(notify); }
  void setBack(Back back) { back_ = std::move(back); }

  const std::shared_ptr<DepenseServices> depenseServices;
  const std::vector<DepensePeriod> periods;
  Observable<int> selectedPeriod{4};
  // The period's expenses, following the store, and what is shown of them:
  // newest change first, searched in the label and comment.
  RecordListModel* const rows;
  RecordListFilter* const shown;
  Observable<bool> refreshFlag{false};
  // The records the form page and the desktop side form edit.
  Observable<std::shared_ptr<Depense>> depenseEdit{std::make_shared<Depense>()};
  Observable<std::shared_ptr<Depense>> depenseSideForm{std::make_shared<Depense>()};

 private:
  Notify notify_;
  Back back_;
};

}  // namespace zelvora
