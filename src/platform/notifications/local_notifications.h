#pragma once

#include <QColor>
#include <chrono>
#include <optional>
#include <string>

#include "core/date_time.h"

namespace zelvora {

// A channel of phone notifications and the group it belongs to.
struct NotificationChannel {
  std::string key;
  std::string name;
  std::string description;
  std::string groupKey;
  std::string groupName;
};

// One phone notification.
struct LocalNotification {
  int id = 0;
  std::string channelKey;
  std::string title;
  std::string body;
  std::optional<QColor> color;
  bool wakeUpScreen = false;
  std::string category;  // "alarm", "reminder" or ""
  bool autoDismissible = true;
};

// When a scheduled notification fires.
struct NotificationSchedule {
  // Once at this date-time (its own zone: local, or UTC).
  std::optional<DateTime> at;
  // Every `repeatEvery` from now on, when set.
  std::optional<std::chrono::seconds> repeatEvery;
  bool preciseAlarm = false;
  bool allowWhileIdle = false;
  std::string timeZone;  // the device's zone identifier; "" for the date-time's own
};

// The phone's local notifications. The desktop layout posts none; the phone
// layout posts them through the session's notification service.
class LocalNotifications {
 public:
  virtual ~LocalNotifications() = default;

  virtual bool isNotificationAllowed() = 0;
  // Asks the user; the answer is not waited for.
  virtual void requestPermission() = 0;
  virtual void createChannel(const NotificationChannel& channel) = 0;
  // Posts at once.
  virtual void show(const LocalNotification& notification) = 0;
  virtual void schedule(const LocalNotification& notification,
                        const NotificationSchedule& schedule) = 0;
  // The device's time-zone identifier.
  virtual std::string localTimeZone() = 0;

  // The implementation registered in the service locator, else the one of the
  // platform kind in force.
  static LocalNotifications& current();
};

}  // namespace zelvora
