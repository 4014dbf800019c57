#pragma once

#include <QPointer>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/error_text.h"
#include "core/log.h"
#include "core/page_controller.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/save_hold.h"

namespace zelvora {

// What one save of a page does around the store.
template <class R>
struct SaveSteps {
  // Stores a new record; returns its id (0 or less: nothing stored).
  std::function<QCoro::Task<std::int64_t>(R&)> insert;
  // Stores the edit of a stored record (the store keeps its createAt). Without
  // it, an edit goes through `insert` too, its createAt kept as read.
  std::function<QCoro::Task<std::int64_t>(R&)> update;
  // The page takes the record as stored (its row upserted).
  std::function<void(const R&)> stored;
  // The forms start afresh (or close).
  std::function<void()> reset;
  // After the success toast (the form page closed): what the page offers next.
  std::function<void(const R&)> then;
  // Leaves the form page (the success toast closes it first).
  bool back = false;
  // Shown on success instead of the default text.
  std::optional<QString> message;
  // The text of the error toast for a refusal the store explains (none: the
  // default text).
  std::function<std::optional<QString>(const std::exception&)> explain;
  // The console's name of the save.
  std::string what = "save";
  // A store that throws has told the user itself (the backend client's error
  // toast): no second error toast then.
  bool failureTold = false;
};

// One save of a page's record: "Traitement en cours..." while the store
// works; an insert for a new record (created now), an update for a stored
// one. Unless the page's controller closed meanwhile: on success the page
// takes the stored record, the forms start afresh and a success toast shows;
// on failure an error toast shows and the forms keep what was typed. Returns
// the id stored (0 when nothing was, or the page closed). The page's
// views are asked to draw again at the end. The save button that started it
// runs nothing until then (SaveHold).
template <class R>
QCoro::Task<std::int64_t> saveRecord(PageController* page, R record, SaveSteps<R> steps) {
  const SaveHold hold = SaveHold::current();
  QPointer<PageController> self(page);
  showProcessingOverlay();
  std::int64_t id = 0;
  std::optional<QString> refusal;
  bool threw = false;
  try {
    if (record.id && steps.update) {
      id = co_await steps.update(record);
    } else {
      if (!record.id || !record.createAt) record.createAt = Clock::now();
      id = co_await steps.insert(record);
    }
  } catch (const std::exception& e) {
    logError(steps.what + " " + errorText(e));
    if (steps.explain) refusal = steps.explain(e);
    id = 0;
    threw = true;
  }
  hideProcessingOverlay();
  if (!self) co_return 0;
  if (id <= 0) {
    if (!(threw && steps.failureTold)) CustomToast::errorToast(refusal);
    co_return id;
  }
  if (steps.stored) steps.stored(record);
  if (steps.reset) steps.reset();
  CustomToast::successToast({.back = steps.back, .message = steps.message});
  if (self && steps.then) steps.then(record);
  if (self) self->refresh();
  co_return id;
}

// The read of a page's records, for fetchRecords.
template <class R>
using FetchAll = std::function<QCoro::Task<std::vector<R>>()>;

// One read of a page's records behind the loading overlay: what `fetch`
// returns, none when it throws (logged as "`what`: error"). The caller checks
// that its page is still open before it shows them. Pass `fetch` as a named
// variable, as for saveRecord.
template <class R>
QCoro::Task<std::vector<R>> fetchRecords(FetchAll<R> fetch, const char* what) {
  const auto overlay = AppLoadingOverlay::instance();
  overlay->show("");
  std::vector<R> found;
  try {
    found = co_await fetch();
  } catch (const std::exception& e) {
    logError(std::string(what) + ": " + e.what());
  }
  overlay->dismiss();
  co_return found;
}

// What one delete of a page does around the store.
template <class R>
struct DeleteSteps {
  std::function<void(std::int64_t id)> dropShown;  // takes the card away
  std::function<QCoro::Task<bool>(R&)> remove;      // deletes from the store
  std::string what;                                 // names a failure in the log
};

// One delete of a page's record: its card goes at once (the store's report
// confirms it), then the store deletes it; a failure is logged. False when the
// page closed meanwhile (the caller must not touch it then). Pass the steps
// as a named variable, as for saveRecord.
template <class R>
QCoro::Task<bool> deleteRecord(PageController* page, R record, DeleteSteps<R> steps) {
  QPointer<PageController> self(page);
  if (record.id && steps.dropShown) steps.dropShown(*record.id);
  try {
    co_await steps.remove(record);
  } catch (const std::exception& e) {
    logError(steps.what + " " + errorText(e));
  }
  co_return !self.isNull();
}

}  // namespace zelvora
