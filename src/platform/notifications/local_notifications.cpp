#include "platform/notifications/local_notifications.h"

#include <QTimeZone>

#include "core/service_locator.h"
#include "platform/notifications/desktop_local_notifications.h"

namespace zelvora {

LocalNotifications& LocalNotifications::current() {
  if (auto registered = ServiceLocator::instance().find<LocalNotifications>()) return *registered;
  static DesktopLocalNotifications desktop;
  return desktop;
}

std::string DesktopLocalNotifications::localTimeZone() {
  return QTimeZone::systemTimeZoneId().toStdString();
}

}  // namespace zelvora
