/*
 * Keeps scheduled notifications in a map by id and serves them all with one single-shot timer.
 * Whatever changes the map ends by calling arm(), which sets the timer for the earliest due time.
 * When it fires, postDue() collects what is due, moves or drops those entries, arms again and only
 * then posts.
 */
#include "platform/notifications/notification_scheduler.h"

#include <algorithm>
#include <vector>

#include "core/clock.h"
#include "core/log.h"

namespace zelvora {
namespace {

constexpr std::int64_t kLongestWaitMs = 60'000;

std::int64_t secondsToMicros(std::chrono::seconds s) {
  return std::chrono::duration_cast<std::chrono::microseconds>(s).count();
}

}  // namespace

NotificationScheduler::NotificationScheduler(Post post, QObject* parent)
    : QObject(parent), post_(std::move(post)) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { postDue(); });
}

bool NotificationScheduler::schedule(const LocalNotification& notification,
                                     const NotificationSchedule& schedule) {
  // Erased before any check, so a schedule that is then refused or posted at once also ends the
  // earlier one.
  entries_.erase(notification.id);
  const DateTime now = Clock::now();
  if (!schedule.at && !schedule.repeatEvery) {
    if (post_) post_(notification);
    arm();
    return true;
  }
  DateTime due = schedule.at.value_or(now);
  if (schedule.repeatEvery) {
    // postDue() divides by the interval, so zero or less must not get into the map.
    if (*schedule.repeatEvery <= std::chrono::seconds(0)) {
      logError("notification " + std::to_string(notification.id) + ": no interval to repeat");
      arm();
      return false;
    }
    // A repeating one whose `at` has passed is kept: arm() waits 0 ms and postDue() moves it on.
    if (!schedule.at) due = now.addMicroseconds(secondsToMicros(*schedule.repeatEvery));
  } else if (due.isBefore(now)) {
    logLine("notification " + std::to_string(notification.id) + ": its time has passed");
    arm();
    return false;
  }
  entries_[notification.id] = Entry{notification, due, schedule.repeatEvery};
  arm();
  return true;
}

void NotificationScheduler::cancel(int id) {
  entries_.erase(id);
  arm();
}

std::optional<DateTime> NotificationScheduler::nextDue(int id) const {
  const auto found = entries_.find(id);
  if (found == entries_.end()) return std::nullopt;
  return found->second.due;
}

void NotificationScheduler::postDue() {
  const DateTime now = Clock::now();
  std::vector<LocalNotification> due;
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& e = it->second;
    if (e.due.isAfter(now)) {
      ++it;
      continue;
    }
    due.push_back(e.notification);
    if (!e.every) {
      it = entries_.erase(it);
      continue;
    }
    // The next time after now: intervals missed while asleep post once.
    const std::int64_t every = secondsToMicros(*e.every);
    // Due 10:00, every 10 minutes, now 10:25: 25 / 10 gives 2 missed, and adding 3 intervals makes
    // it 10:30.
    const std::int64_t missed = (now.microsecondsSinceEpoch() - e.due.microsecondsSinceEpoch()) / every;
    e.due = e.due.addMicroseconds((missed + 1) * every);
    ++it;
  }
  arm();
  // Posted last: a post may schedule again.
  for (const LocalNotification& n : due) {
    if (post_) post_(n);
  }
}

void NotificationScheduler::arm() {
  if (entries_.empty()) {
    timer_.stop();
    return;
  }
  const DateTime now = Clock::now();
  std::int64_t wait = kLongestWaitMs;
  for (const auto& [id, e] : entries_) {
    // Rounded up: a timer never wakes before the time it waits for.
    const std::int64_t micros = e.due.microsecondsSinceEpoch() - now.microsecondsSinceEpoch();
    // 1500 microseconds give 2 ms.
    wait = std::min(wait, (micros + 999) / 1000);
  }
  // An overdue entry gives a negative wait, raised to 0 to fire on the next event loop pass; the
  // upper cap keeps the cast to int in range.
  timer_.start(static_cast<int>(std::max<std::int64_t>(wait, 0)));
}

}  // namespace zelvora
