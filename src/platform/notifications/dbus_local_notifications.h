#pragma once

#include <QObject>
#include <QString>
#include <map>

#include "platform/notifications/local_notifications.h"
#include "platform/notifications/notification_scheduler.h"

namespace zelvora {

// The phone layout's notifications on a desktop session: posted to the
// session's notification service (org.freedesktop.Notifications on the
// session bus). Scheduled ones are kept by this process and posted when due.
// A notification posted again under the same id replaces the one shown.
class DBusLocalNotifications final : public QObject, public LocalNotifications {
 public:
  // Connects to the session bus at `address`; "" takes DBUS_SESSION_BUS_ADDRESS.
  explicit DBusLocalNotifications(const QString& address = {}, QObject* parent = nullptr);
  ~DBusLocalNotifications() override;

  // Whether the bus is reached and a notification service runs or can be started.
  bool isNotificationAllowed() override;
  // A desktop session asks no permission: nothing to do.
  void requestPermission() override;
  // The channel's name becomes the application name the notifications show.
  void createChannel(const NotificationChannel& channel) override;
  void show(const LocalNotification& notification) override;
  void schedule(const LocalNotification& notification,
                const NotificationSchedule& schedule) override;
  std::string localTimeZone() override;

  bool isConnected() const;
  // Posts still waiting for the service's answer.
  int pendingPosts() const { return pendingPosts_; }
  NotificationScheduler& scheduler() { return scheduler_; }

 private:
  void post(const LocalNotification& notification);

  QString connectionName_;
  QString appName_ = QStringLiteral("Zelvora");
  // Our ids to the ids the service gave.
  std::map<int, uint> shownIds_;
  int pendingPosts_ = 0;
  NotificationScheduler scheduler_;
};

}  // namespace zelvora
