// The phone layout's notifications through a notification service of our own
// on a private session bus: what is posted, replaced, scheduled and repeated.
#include "platform/notifications/dbus_local_notifications.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QProcess>
#include <functional>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "core/platform.h"

namespace zelvora {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// A notification service that keeps what it is asked to show.
class NotificationServer final : public QDBusVirtualObject {
 public:
  // One Notify call as received: replaces is the id the caller wants overwritten, id the one the
  // server answered with.
  struct Shown {
    QString app;
    uint replaces = 0;
    QString summary;
    QString body;
    QVariantMap hints;
    int expires = 0;
    uint id = 0;
  };

  QString introspect(const QString&) const override { return {}; }

  // Returning false makes QtDBus answer with an error. The icon and the actions, arguments 2 and
  // 5, are not kept.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QList<QVariant> a = message.arguments();
    if (message.member() != QStringLiteral("Notify") || a.size() != 8) return false;
    // The hints are a nested map, which QtDBus delivers still marshalled, hence qdbus_cast instead
    // of toMap().
    Shown s{.app = a[0].toString(),
            .replaces = a[1].toUInt(),
            .summary = a[3].toString(),
            .body = a[4].toString(),
            .hints = qdbus_cast<QVariantMap>(a[6]),
            .expires = a[7].toInt()};
    // A replacing call keeps the id it names. Zero means nothing to replace, so new ids count up
    // from 1.
    s.id = s.replaces != 0 ? s.replaces : ++lastId;
    shown.push_back(s);
    // The caller learns the id from this reply and needs it to replace the notification later.
    connection.send(message.createReply(QVariant::fromValue(s.id)));
    return true;
  }

  std::vector<Shown> shown;
  uint lastId = 0;
};

// Runs the event loop until done() holds or ms have passed. The test and the server share this
// thread, so calls reach the server only while the loop runs. The last call of done() still counts
// a condition met right at the limit. With a condition that stays false it simply lets the time
// pass.
bool spinUntil(const std::function<bool()>& done, int ms = 5000) {
  QDeadlineTimer limit(ms);
  while (!done() && !limit.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return done();
}

// Gives a test its own dbus-daemon and a connection to it named "server". The notification service
// is not on that bus until startServer() runs, so a test can look at the bus without it first.
class DBusNotificationsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The address comes on standard output, where readLine() below picks it up. Without forking
    // the daemon stays our child process, so terminate() in TearDown reaches it.
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--print-address"),
               QStringLiteral("--nofork")});
    if (!bus.waitForStarted(5000) || !bus.waitForReadyRead(5000)) {
      GTEST_SKIP() << "no private session bus: dbus-daemon cannot start";
    }
    address = QString::fromUtf8(bus.readLine()).trimmed();
    if (address.isEmpty()) GTEST_SKIP() << "dbus-daemon gave no address";
    QDBusConnection connection = QDBusConnection::connectToBus(address, QStringLiteral("server"));
    ASSERT_TRUE(connection.isConnected()) << connection.lastError().message().toStdString();
  }

  void TearDown() override {
    // QtDBus keeps named connections for the whole process. Left in place, the next test's
    // connectToBus() would get this one back, tied to a bus that has ended.
    QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    bus.terminate();
    bus.waitForFinished(5000);
  }

  void startServer() {
    // Looks up the connection opened in SetUp by its name; it opens no new one.
    QDBusConnection connection(QStringLiteral("server"));
    // The object goes first, so that whoever sees the service name finds something answering at
    // the path.
    ASSERT_TRUE(connection.registerVirtualObject(kPath, &server));
    ASSERT_TRUE(connection.registerService(kService));
  }

  QProcess bus;
  QString address;
  NotificationServer server;
};

TEST_F(DBusNotificationsTest, PostsReplacesAndSchedulesThroughTheService) {
  DBusLocalNotifications notifications(address);
  ASSERT_TRUE(notifications.isConnected());
  EXPECT_FALSE(notifications.isNotificationAllowed()) << "no service runs yet";
  startServer();
  EXPECT_TRUE(notifications.isNotificationAllowed());
  notifications.createChannel({.key = "basic_channel_6663", .name = "Zelvora"});

  // A panel mirror, then another under the same id: the second replaces the first.
  notifications.show({.id = 42, .channelKey = "basic_channel_6663", .title = "Pense bête",
                      .body = "Note partagee", .color = QColor(0xFD, 0xFD, 0xFE)});
  ASSERT_TRUE(spinUntil([&] { return server.shown.size() == 1; }));
  const NotificationServer::Shown first = server.shown[0];
  EXPECT_EQ(first.app, "Zelvora");
  EXPECT_EQ(first.summary, QString::fromUtf8("Pense bête"));
  EXPECT_EQ(first.body, "Note partagee");
  EXPECT_EQ(first.replaces, 0u);
  // In the notification specification -1 leaves the time on screen to the service, and 0 means it
  // does not expire.
  EXPECT_EQ(first.expires, -1);
  EXPECT_EQ(first.hints.value("urgency").toInt(), 1);
  // The id to replace is known once the service has replied. A second show() before that could
  // have no id to pass on for 42.
  ASSERT_TRUE(spinUntil([&] { return notifications.pendingPosts() == 0; }));
  notifications.show({.id = 42, .title = "Pense bête", .body = "Autre note"});
  ASSERT_TRUE(spinUntil([&] { return server.shown.size() == 2; }));
  EXPECT_EQ(server.shown[1].replaces, first.id);

  // A task reminder shortly ahead: posted when due, and kept on screen.
  const DateTime soon = Clock::now().addMicroseconds(300'000);
  notifications.schedule({.id = 7, .title = "Planning", .body = "Le 2 janvier",
                          .wakeUpScreen = true, .category = "reminder", .autoDismissible = false},
                         {.at = soon, .timeZone = "UTC"});
  EXPECT_EQ(server.shown.size(), 2u) << "not before its time";
  ASSERT_TRUE(spinUntil([&] { return server.shown.size() == 3; }));
  EXPECT_FALSE(Clock::now().isBefore(soon));
  EXPECT_EQ(server.shown[2].summary, "Planning");
  // autoDismissible = false turns into an expiry of 0, and the category gets a prefix of its own.
  EXPECT_EQ(server.shown[2].expires, 0);
  EXPECT_EQ(server.shown[2].hints.value("category").toString(), "x-zelvora.reminder");
  // A one-time schedule is gone once posted.
  EXPECT_FALSE(notifications.scheduler().nextDue(7).has_value());

  // The expense reminder, scheduled at every start under id 0: one kept, 20 hours on.
  const LocalNotification expense{.id = 0, .title = "Vos depenses",
                                  .body = "N'oubliez pas de noter vos depenses",
                                  .wakeUpScreen = true, .category = "alarm"};
  // With no start time given, the first post is due one interval after schedule(): 72000 s are 20
  // hours.
  const NotificationSchedule every{.repeatEvery = std::chrono::seconds(72000), .preciseAlarm = true};
  notifications.schedule(expense, every);
  // Taken between the two calls, so the lower bound below shows that the second call replaced the
  // due time of the first instead of keeping it.
  const DateTime before = Clock::now();
  notifications.schedule(expense, every);
  const auto due = notifications.scheduler().nextDue(0);
  ASSERT_TRUE(due.has_value());
  EXPECT_GE(due->microsecondsSinceEpoch(), before.addSeconds(72000).microsecondsSinceEpoch());
  EXPECT_LE(due->microsecondsSinceEpoch(), Clock::now().addSeconds(72000).microsecondsSinceEpoch());
  // Leaves 100 ms for a stray post to arrive before counting.
  spinUntil([] { return false; }, 100);
  EXPECT_EQ(server.shown.size(), 3u) << "nothing of it posted now";
}

// The repeating reminder goes on every 20 hours, once after a long sleep; a
// one-time date already past is dropped.
TEST_F(DBusNotificationsTest, RepeatsOnTheClockAndDropsWhatIsPast) {
  startServer();
  DateTime now = DateTime::local(2026, 3, 1, 8, 0);
  // The lambda reads now by reference, so assigning to it moves the time without waiting. It is
  // set before scheduling because the first due time counts from it.
  ScopedClock clock([&] { return now; });
  DBusLocalNotifications notifications(address);
  notifications.schedule({.id = 0, .title = "Vos depenses", .category = "alarm"},
                         {.repeatEvery = std::chrono::seconds(72000)});
  EXPECT_FALSE(notifications.scheduler().schedule({.id = 3, .title = "Passe"},
                                                  {.at = now.addSeconds(-30)}));
  EXPECT_FALSE(notifications.scheduler().nextDue(3).has_value());

  // One second short of the interval nothing may be posted; one second later, at exactly 72000 s,
  // the reminder is due. The single post awaited below covers both calls.
  now = now.addSeconds(71999);
  notifications.scheduler().postDue();
  now = now.addSeconds(1);
  notifications.scheduler().postDue();
  ASSERT_TRUE(spinUntil([&] { return server.shown.size() == 1; }));
  EXPECT_EQ(server.shown[0].summary, "Vos depenses");
  // Urgency 2 is critical in the notification specification, and the alarm category brings it; the
  // plain post in the test above had 1.
  EXPECT_EQ(server.shown[0].hints.value("urgency").toInt(), 2);
  EXPECT_EQ(notifications.scheduler().nextDue(0), now.addSeconds(72000));

  // Three intervals asleep: one post, then the next interval after now.
  now = now.addSeconds(3 * 72000 + 5);
  notifications.scheduler().postDue();
  ASSERT_TRUE(spinUntil([&] { return server.shown.size() == 2; }));
  // Counted from the last post, the due times 72000, 144000 and 216000 have passed at 216005. The
  // next is 288000, which is 71995 s from now: the reminder keeps its rhythm and does not restart
  // at the late post.
  EXPECT_EQ(notifications.scheduler().nextDue(0), now.addSeconds(72000 - 5));
  spinUntil([] { return false; }, 100);
  EXPECT_EQ(server.shown.size(), 2u);
}

// The phone layout's notifier is the session's service; the desktop layout's posts nothing.
TEST_F(DBusNotificationsTest, ThePhoneLayoutUsesTheSessionService) {
  startServer();
  // The phone notifier finds its bus through this variable, so it is set before current() is first
  // asked on the phone layout. It is put back before the assertions, since a failing ASSERT leaves
  // the test at once.
  const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
  {
    ScopedPlatformKind desktop(PlatformKind::desktop);
    EXPECT_EQ(dynamic_cast<DBusLocalNotifications*>(&LocalNotifications::current()), nullptr);
    EXPECT_FALSE(LocalNotifications::current().isNotificationAllowed());
  }
  ScopedPlatformKind phone(PlatformKind::phone);
  auto* session = dynamic_cast<DBusLocalNotifications*>(&LocalNotifications::current());
  // qgetenv() gives an empty value for an unset variable too, so both cases are put back as unset.
  if (saved.isEmpty()) {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  } else {
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
  }
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(&LocalNotifications::current(), session) << "one for the process";
  EXPECT_TRUE(session->isNotificationAllowed());
  session->show({.id = 5, .title = "Depenses", .body = "Demande"});
  ASSERT_TRUE(spinUntil([&] { return server.shown.size() == 1; }));
  EXPECT_EQ(server.shown[0].summary, "Depenses");
  // Gone with this bus: the next phone use connects afresh.
  delete session;
}

}  // namespace
}  // namespace zelvora
