/*
 * Picks the notifications implementation for the process: a registered one first, then the
 * bus-backed one on a phone layout with a running application, else the one that does nothing.
 */
#include "platform/notifications/local_notifications.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimeZone>

#include "core/platform.h"
#include "core/service_locator.h"
#include "platform/notifications/dbus_local_notifications.h"
#include "platform/notifications/desktop_local_notifications.h"

namespace zelvora {

LocalNotifications& LocalNotifications::current() {
  if (auto registered = ServiceLocator::instance().find<LocalNotifications>()) return *registered;
  if (Platform::isPhone() && QCoreApplication::instance() != nullptr) {
    // Made on first use, gone with the application.
    static QPointer<DBusLocalNotifications> phone;
    // The application owns the object; QPointer turns null when it is deleted, so a later call
    // makes a new one.
    if (!phone) phone = new DBusLocalNotifications(QString(), QCoreApplication::instance());
    return *phone;
  }
  static DesktopLocalNotifications desktop;
  return desktop;
}

std::string DesktopLocalNotifications::localTimeZone() {
  return QTimeZone::systemTimeZoneId().toStdString();
}

}  // namespace zelvora
