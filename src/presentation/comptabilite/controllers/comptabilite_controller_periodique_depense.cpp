// The repeats of the recurring expenses, run by the dashboard's ready step.
#include <xxhash.h>

#include <QPointer>
#include <QSettings>
#include <deque>
#include <string>

#include "core/clock.h"
#include "core/error_text.h"
#include "core/log.h"
#include "domain/providers/repository_frame.h"
#include "presentation/comptabilite/controllers/comptabilite_controller.h"

namespace zelvora {
namespace {

constexpr const char* kLastRunKey = "lastScheduledPeriodiqueDepenseDate";
constexpr std::int64_t kMicrosecondsPerHour = 3'600'000'000;
constexpr std::int64_t kMicrosecondsPerDay = 86'400'000'000;

// The length of a recurrence in days; 0 for none.
std::int64_t periodDays(const Depense& d) {
  switch (d.recurrencePeriod.value_or(RecurrencePeriod::AUCUNE)) {
    case RecurrencePeriod::JOURNALIERE:
      return 1;
    case RecurrencePeriod::MENSUELLE:
      return 30;
    case RecurrencePeriod::ANNUELLE:
      return 365;
    case RecurrencePeriod::AUCUNE:
      break;
  }
  return 0;
}

// Whole days from the expense's creation to `now`, truncated toward zero; 0
// without a creation date.
std::int64_t daysSince(const Depense& d, const DateTime& now) {
  if (!d.createAt) return 0;
  return (now.microsecondsSinceEpoch() - d.createAt->microsecondsSinceEpoch()) /
         kMicrosecondsPerDay;
}

// Due once at least one whole period has passed since it was created and it
// has not been repeated yet. A day on which no run happened loses nothing.
bool isDue(const Depense& d, const DateTime& now) {
  const std::int64_t period = periodDays(d);
  return period > 0 && !d.alreadyDuplicate.value_or(false) && daysSince(d, now) >= period;
}

// The id of an expense's repeat, the same on every device: a hash of the
// source's id and its recurrence, placed from 2^52 up (far above the ids of
// the generator, and below 2^53 so the id stays exact wherever JSON numbers
// are read as doubles).
std::int64_t repeatId(std::int64_t sourceId, RecurrencePeriod period) {
  const std::string key =
      "Depense/" + std::to_string(sourceId) + "/" + std::string(enumName(period));
  constexpr std::uint64_t kBase = std::uint64_t{1} << 52;
  return static_cast<std::int64_t>(kBase + XXH3_64bits(key.data(), key.size()) % kBase);
}

// The repeat of `d`: every field of it, under the repeat's id, dated at the
// end of its first period.
Depense repeatOf(const Depense& d) {
  Depense copy = d;
  copy.id = repeatId(*d.id, d.recurrencePeriod.value_or(RecurrencePeriod::AUCUNE));
  copy.createAt = d.createAt->addSeconds(periodDays(d) * 86'400);
  return copy;
}

}  // namespace

QCoro::Task<> ComptabiliteController::schedulePeriodiqueDepense() {
  QPointer<ComptabiliteController> self(this);
  const std::shared_ptr<ComptabiliteServices> services = comptabiliteServices;
  const std::shared_ptr<QSettings> preferences = registeredPreferences();

  const DateTime now = Clock::now();
  const std::int64_t lastRun = preferences->value(kLastRunKey, 0).toLongLong();
  // A clock set back before the last run gives negative hours: nothing runs.
  const std::int64_t hours = (now.millisecondsSinceEpoch() - lastRun) * 1000 / kMicrosecondsPerHour;
  logLine("lastScheduledPeriodiqueDepenseDate " + std::to_string(hours) + " Hours");
  if (hours < 1) co_return;

  const DateTimeFields f = now.fields();
  const DateTime from = DateTime::local(f.year - 100, f.month, f.day, f.hour, f.minute, f.second,
                                        f.millisecond, f.microsecond);
  bool allStored = true;
  std::deque<Depense> work;
  try {
    const std::vector<Depense> expenses = co_await services->getAllDepense(from, now);
    if (!self) co_return;
    work.assign(expenses.begin(), expenses.end());
  } catch (const std::exception& e) {
    logError("schedulePeriodiqueDepense " + errorText(e));
    co_return;
  }

  while (!work.empty()) {
    const Depense expense = std::move(work.front());
    work.pop_front();
    logLine("lastScheduledPeriodiqueDepenseDate " + std::to_string(daysSince(expense, now)) +
            " Days");
    if (!expense.id || !isDue(expense, now)) continue;
    Depense copy = repeatOf(expense);
    try {
      const bool added = co_await services->insertDepenseRepeat(copy, expense);
      if (!self) co_return;
      // A repeat whose own period has passed too is repeated in turn.
      if (added && isDue(copy, now)) work.push_back(copy);
    } catch (const std::exception& e) {
      // Retried on the next run: the repeat's id keeps it single.
      logError("schedulePeriodiqueDepense " + errorText(e));
      allStored = false;
    }
  }

  if (allStored) {
    preferences->setValue(kLastRunKey, QVariant::fromValue<qint64>(Clock::now().millisecondsSinceEpoch()));
  }
}

}  // namespace zelvora
