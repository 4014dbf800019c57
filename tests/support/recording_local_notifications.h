/*
 * Lets a test play the platform's side of notifications: it sets the permission answer, runs the
 * code that notifies, then reads the public counters and lists, which keep call order and are not
 * reset here.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/notifications/local_notifications.h"

namespace zelvora::test {

// Local notifications that post nothing and remember every call.
class RecordingLocalNotifications final : public LocalNotifications {
 public:
  bool isNotificationAllowed() override {
    ++allowedAsked;
    return allowed;
  }
  void requestPermission() override { ++permissionRequests; }
  void createChannel(const NotificationChannel& channel) override { channels.push_back(channel); }
  void show(const LocalNotification& n) override { shown.push_back(n); }
  void schedule(const LocalNotification& n, const NotificationSchedule& s) override {
    scheduled.emplace_back(n, s);
  }
  std::string localTimeZone() override { return "Africa/Douala"; }

  // Returned as it stands at each query; requestPermission() leaves it unchanged, so a test of a
  // refusal sets it to false.
  bool allowed = true;
  int allowedAsked = 0;
  int permissionRequests = 0;
  std::vector<NotificationChannel> channels;
  std::vector<LocalNotification> shown;
  std::vector<std::pair<LocalNotification, NotificationSchedule>> scheduled;
};

}  // namespace zelvora::test
