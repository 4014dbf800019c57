#pragma once

#include "platform/notifications/local_notifications.h"

namespace zelvora {

// Desktop systems have no local notifications: every call does nothing.
class DesktopLocalNotifications final : public LocalNotifications {
 public:
  bool isNotificationAllowed() override { return false; }
  void requestPermission() override {}
  void createChannel(const NotificationChannel&) override {}
  void show(const LocalNotification&) override {}
  void schedule(const LocalNotification&, const NotificationSchedule&) override {}
  std::string localTimeZone() override;
};

}  // namespace zelvora
