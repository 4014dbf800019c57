#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>

#include "platform/notifications/local_notifications.h"

namespace zelvora {

// Scheduled notifications kept by this process: a timer wakes for the next
// one due, and at least once a minute so that a changed clock or a sleeping
// machine is caught up with. What is due is handed to `post`; nothing
// outlives the process.
class NotificationScheduler : public QObject {
 public:
  using Post = std::function<void(const LocalNotification&)>;

  explicit NotificationScheduler(Post post, QObject* parent = nullptr);

  // Keeps `notification` under its id, replacing what was kept there. A
  // repeating one comes first one interval from now (from `at` when given);
  // a one-time date already past is dropped (false); a schedule with neither
  // posts at once.
  bool schedule(const LocalNotification& notification, const NotificationSchedule& schedule);
  void cancel(int id);
  // When the notification kept under `id` comes next; nullopt when none.
  std::optional<DateTime> nextDue(int id) const;

  // Posts what is due by the clock (once each, however many intervals of a
  // repeating one went by) and waits for the rest.
  void postDue();

 private:
  struct Entry {
    LocalNotification notification;
    DateTime due;
    std::optional<std::chrono::seconds> every;
  };

  void arm();

  Post post_;
  std::map<int, Entry> entries_;
  QTimer timer_;
};

}  // namespace zelvora
