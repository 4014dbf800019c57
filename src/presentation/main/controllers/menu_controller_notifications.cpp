// The in-app notifications and the phone's local notifications.
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <climits>

#include "core/clock.h"
#include "core/detached_task.h"
#include "core/platform.h"
#include "domain/providers/id_generator.h"
#include "domain/providers/session_state.h"
#include "platform/notifications/local_notifications.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/navigator.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/router.h"
#include "presentation/core/side_sheet.h"
#include "presentation/main/controllers/menu_controller.h"
#include "presentation/main/notification_card.h"

namespace zelvora {
namespace {

// Twenty hours (72000 / 3600), not a full day: successive repeats land four hours earlier on the
// clock each day.
constexpr auto kExpenseReminderEvery = std::chrono::seconds(72000);

// Builds the record that createNotification and createScheduleNotification store. The sender,
// structure and API id come from currentUser, which is dereferenced unchecked, so a user must be
// signed in before either is called.
NotificationMessage newMessage(std::string route, std::string subtitle, std::string title,
                               std::int64_t userId) {
  const UserAccount& me = *SessionState::shared()->currentUser;
  NotificationMessage m;
  m.apiObjetId = me.apiObjetId;
  // Has to come before `route` is moved into the record below, since the label is looked up from
  // it.
  m.label = MenuController::getPageNameWithRoute(route);
  m.title = std::move(title);
  m.subtitle = std::move(subtitle);
  m.structureId = me.structureId;
  m.type = "USER_TO_USER";
  m.userId = userId;
  m.senderId = me.id;
  m.see = false;
  m.opened = false;
  m.route = std::move(route);
  m.createAt = Clock::now();
  return m;
}

// The notifications the badge counts: not seen and not deleted.
int unseenCount(const ObservableList<NotificationMessage>& list) {
  // A missing `see` counts as unseen. Of three records, one seen, one with `see` unset and one
  // unseen but deleted, the result is 1.
  int count = 0;
  for (const NotificationMessage& n : list) {
    if (!n.see.value_or(false) && !n.deleteAt) ++count;
  }
  return count;
}

// Both parameters are taken by value so that the coroutine frame owns them: the insert may still
// be running after the caller has returned.
QCoro::Task<> insertDetached(std::shared_ptr<NotificationServices> services, NotificationMessage m) {
  co_await services->insertNotificationMessage(m);
}

}  // namespace

void MenuController::createNotification(std::string route, std::string subtitle, std::string title,
                                        std::int64_t userId) {
  startDetached(insertDetached(notificationServices,
                               newMessage(std::move(route), std::move(subtitle), std::move(title),
                                          userId)),
                "createNotification");
}

void MenuController::createScheduleNotification(DateTime start, std::string subtitle,
                                                std::string title, std::int64_t userId) {
  NotificationMessage m = newMessage("/plannings", std::move(subtitle), std::move(title), userId);
  // Stored as already seen, so unseenCount leaves it out of the badge; the phone's own
  // notification at `start` does the reminding.
  m.see = true;
  // Both texts are copied before `m` is moved into the insert. The local notification takes the
  // message title as its body and the page label as its title; the subtitle goes only into the
  // record.
  const std::string body = m.title.value_or("");
  const std::string label = m.label.value_or("");
  startDetached(insertDetached(notificationServices, std::move(m)), "createScheduleNotification");
  showScheduleNotification(body, start, label);
}

void MenuController::showScheduleNotification(const std::string& body, DateTime at,
                                              const std::string& title) {
  if (!Platform::isPhone()) return;
  LocalNotification n;
  // The phone's ids are 32-bit: the record id generator's value folded into them.
  n.id = static_cast<int>(getId() % INT_MAX);
  n.channelKey = kChannelKey;
  n.title = title;
  n.body = body;
  n.color = AppColors::primary.toQColor();
  n.wakeUpScreen = true;
  n.category = "reminder";
  n.autoDismissible = false;
  NotificationSchedule s;
  s.at = at;
  // The zone has to match how `at` is expressed: a UTC time read as local time would be off by the
  // zone's offset.
  s.timeZone = at.isUtc() ? "UTC" : LocalNotifications::current().localTimeZone();
  LocalNotifications::current().schedule(n, s);
}

void MenuController::showNotification(const std::string& body, const std::string& title) {
  if (!Platform::isPhone()) return;
  LocalNotification n;
  n.id = getRId();
  n.channelKey = kChannelKey;
  n.title = title;
  n.body = body;
  n.color = AppColors::primary.toQColor();
  LocalNotifications::current().show(n);
}

void MenuController::scheduleExpenseReminder() {
  LocalNotification n;
  n.id = 0;
  n.channelKey = kChannelKey;
  n.title = "Vos depenses";
  n.body = "N'oubliez pas de noter vos depenses";
  n.wakeUpScreen = true;
  n.category = "alarm";
  NotificationSchedule s;
  s.repeatEvery = kExpenseReminderEvery;
  s.preciseAlarm = true;
  s.timeZone = LocalNotifications::current().localTimeZone();
  LocalNotifications::current().schedule(n, s);
}

QCoro::Task<> MenuController::getAllNotification() {
  QPointer<MenuController> self(this);
  const auto overlay = AppLoadingOverlay::instance();
  overlay->show("");
  // Emptied before the wait, so no old entries remain during the load; notificationCount keeps its
  // former value until the recount below.
  notifications.clear();
  const std::int64_t me = SessionState::shared()->currentUser->id.value_or(0);
  const std::vector<NotificationMessage> loaded =
      co_await notificationServices->findAllNotificationMessageByUserId(me);
  // The controller can be destroyed during the wait, so its members may be used from here on only
  // if the guard still holds it.
  if (!self) co_return;
  notifications.addAll(loaded);
  notificationCount = unseenCount(notifications);
  if (Platform::isPhone()) {
    for (const NotificationMessage& n : loaded) {
      showNotification(n.title.value_or(""), n.label.value_or(""));
    }
  }
  refreshFlag = !refreshFlag();
  overlay->dismiss();
}

// Reloads first, because buildNotification lays out whatever `notifications` holds when it is
// called. The controller and `host` can both go away during the load, hence two guards; without
// `host` the sheet opens over the loading overlay's host.
QCoro::Task<> MenuController::openNotification(QSize screenSize, QWidget* host) {
  QPointer<MenuController> self(this);
  QPointer<QWidget> hostGuard(host);
  co_await getAllNotification();
  if (!self) co_return;
  QWidget* over = hostGuard ? hostGuard.data() : AppLoadingOverlay::instance()->host();
  // Removes the panel left by an earlier call, so repeated calls do not stack sheets.
  if (panel_) delete panel_.data();
  SideSheet::Options options;
  // Two thirds of the screen on a phone (390 gives 260), one third on a desktop, rounded down
  // (1280 gives 426).
  if (Platform::isPhone()) {
    options.side = SideSheetSide::right;
    options.width = static_cast<int>(screenSize.width() / 1.5);
  } else {
    options.side = SideSheetSide::left;
    options.width = screenSize.width() / 3;
    options.topSpace = 25;
  }
  panel_ = SideSheet::open(over, buildNotification(), options);
}

QWidget* MenuController::buildNotification() {
  auto* panel = new QWidget();
  panel->setObjectName(QStringLiteral("NotificationPanel"));
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, AppColors::bgColor.toQColor());
  panel->setPalette(palette);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* heading = new QLabel(QStringLiteral("Notifications"), panel);
  heading->setObjectName(QStringLiteral("heading"));
  heading->setAlignment(Qt::AlignCenter);
  heading->setContentsMargins(15, 15, 15, 15);
  QFont font = heading->font();
  font.setPixelSize(16);
  font.setWeight(QFont::Black);
  heading->setFont(font);
  heading->setStyleSheet(QStringLiteral("color: #131313;"));
  column->addWidget(heading);
  if (notifications.empty()) {
    column->addWidget(new NoDataWidget(this, panel), 1);
    return panel;
  }
  auto* scroll = new QScrollArea(panel);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* list = new QWidget();
  list->setObjectName(QStringLiteral("NotificationList"));
  auto* cards = new QVBoxLayout(list);
  cards->setContentsMargins(0, 0, 0, 0);
  cards->setSpacing(0);
  QPointer<MenuController> self(this);
  for (const NotificationMessage& n : notifications) {
    // The callback holds a guarded pointer rather than `this`, so a tap after the controller is
    // gone does nothing.
    cards->addWidget(new NotificationCard(n, [self](const NotificationMessage& tapped) {
      if (self) startDetached(self->openNotificationRoute(tapped), "openNotification");
    }));
  }
  cards->addStretch();
  scroll->setWidget(list);
  column->addWidget(scroll, 1);
  return panel;
}

// Takes its own copy, because the coroutine can outlast the card whose reference the tap passed.
// The update is stored first, then the list and badge follow, and the panel closes before the
// route opens: in the other order back() could act on the new page.
QCoro::Task<> MenuController::openNotificationRoute(NotificationMessage notification) {
  QPointer<MenuController> self(this);
  notification.see = true;
  notification.opened = true;
  co_await notificationServices->updateNotificationMessage(notification);
  if (!self) co_return;
  // Seen now: it leaves the list and the badge at once.
  const std::optional<std::int64_t> openedId = notification.id;
  // The check on `openedId` matters because two empty optionals compare equal: without it, opening
  // a record with no id would remove every other record that has none.
  notifications.removeWhere(
      [&openedId](const NotificationMessage& n) { return openedId && n.id == openedId; });
  notificationCount = unseenCount(notifications);
  // The close step, only while the panel is still open: closed during the
  // update, it must not take a page with it.
  if (panel_) Navigator::instance().back();
  // A stored route opens only when it names a page the role may open.
  if (Router* r = router()) r->pushStoredRoute(notification.route.value_or(""));
}

}  // namespace zelvora
