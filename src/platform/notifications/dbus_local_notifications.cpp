/*
 * Sends notifications to the session bus as asynchronous Notify calls, over a connection this
 * object opens for itself. Shown and scheduled ones both end in post(), the latter through the
 * scheduler's callback once due. The methods find the connection again by its name, so a bus that
 * was not reached shows up as a closed connection. The service's answer comes back later through
 * the event loop and fills the id map that later posts read.
 */
#include "platform/notifications/dbus_local_notifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QTimeZone>
#include <QVariantMap>
#include <atomic>

#include "core/log.h"

namespace zelvora {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Urgency levels of the notification service: low, normal, critical.
constexpr uchar kNormal = 1;
constexpr uchar kCritical = 2;

// Qt keeps bus connections in a process-wide table by name. A shared name would hand two objects
// the same connection, and the destructor of one would close it for the other.
QString nextConnectionName() {
  static std::atomic<int> count{0};
  return QStringLiteral("zelvora-notifications-%1").arg(++count);
}

}  // namespace

DBusLocalNotifications::DBusLocalNotifications(const QString& address, QObject* parent)
    : QObject(parent),
      connectionName_(nextConnectionName()),
      scheduler_([this](const LocalNotification& n) { post(n); }, this) {
  const QString bus =
      address.isEmpty() ? QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")) : address;
  // Without an address no connection is opened under the name; post() then finds it closed, logs
  // and drops the notification.
  if (bus.isEmpty()) {
    logLine("notifications: no session bus");
    return;
  }
  const QDBusConnection connection = QDBusConnection::connectToBus(bus, connectionName_);
  if (!connection.isConnected()) {
    logError("notifications: the session bus cannot be reached: " +
             connection.lastError().message().toStdString());
  }
}

DBusLocalNotifications::~DBusLocalNotifications() {
  QDBusConnection::disconnectFromBus(connectionName_);
}

bool DBusLocalNotifications::isConnected() const {
  return QDBusConnection(connectionName_).isConnected();
}

bool DBusLocalNotifications::isNotificationAllowed() {
  QDBusConnection connection(connectionName_);
  if (!connection.isConnected() || connection.interface() == nullptr) return false;
  QDBusConnectionInterface* bus = connection.interface();
  // A service that is not running still counts when the bus can start it on demand.
  if (bus->isServiceRegistered(kService)) return true;
  const QDBusReply<QStringList> startable = bus->activatableServiceNames();
  return startable.isValid() && startable.value().contains(kService);
}

void DBusLocalNotifications::requestPermission() {
  logLine("notifications: no notification service on the session bus");
}

void DBusLocalNotifications::createChannel(const NotificationChannel& channel) {
  if (!channel.name.empty()) appName_ = QString::fromStdString(channel.name);
}

void DBusLocalNotifications::show(const LocalNotification& notification) { post(notification); }

void DBusLocalNotifications::schedule(const LocalNotification& notification,
                                      const NotificationSchedule& schedule) {
  scheduler_.schedule(notification, schedule);
}

std::string DBusLocalNotifications::localTimeZone() {
  return QTimeZone::systemTimeZoneId().toStdString();
}

void DBusLocalNotifications::post(const LocalNotification& n) {
  QDBusConnection connection(connectionName_);
  if (!connection.isConnected()) {
    logLine("notifications: not shown, no session bus: " + std::to_string(n.id));
    return;
  }
  QVariantMap hints;
  // The value stays a uchar so that it travels as a D-Bus byte; a plain int would go out as
  // another type.
  hints.insert(QStringLiteral("urgency"),
               QVariant::fromValue(n.category == "alarm" ? kCritical : kNormal));
  if (!n.category.empty()) {
    hints.insert(QStringLiteral("category"),
                 QStringLiteral("x-zelvora.") + QString::fromStdString(n.category));
  }
  const auto shown = shownIds_.find(n.id);
  // 0 asks for a new notification. If id 7 was answered with 42, the next post of 7 sends 42 and
  // takes its place.
  const uint replaces = shown == shownIds_.end() ? 0 : shown->second;
  // -1: the service's own time; 0: stays until the user closes it.
  const int expires = n.autoDismissible ? -1 : 0;
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
  call << appName_ << replaces << QString() << QString::fromStdString(n.title)
       << QString::fromStdString(n.body) << QStringList() << hints << expires;
  ++pendingPosts_;
  auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call), this);
  // The id is captured by value, since `n` may be gone when the answer arrives.
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, id = n.id](QDBusPendingCallWatcher* done) {
            // Counted down before the error check, so a refused post does not stay pending.
            --pendingPosts_;
            const QDBusPendingReply<uint> reply = *done;
            if (reply.isError()) {
              logError("notifications: not shown: " + reply.error().message().toStdString());
            } else {
              shownIds_[id] = reply.value();
            }
            // The watcher is still emitting this signal, so it is deleted from the event loop, not
            // here.
            done->deleteLater();
          });
}

}  // namespace zelvora
