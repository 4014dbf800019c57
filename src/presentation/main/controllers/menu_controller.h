#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/observable.h"
#include "core/page_controller.h"
#include "domain/models/client.h"
#include "domain/models/notification_message.h"
#include "domain/models/user_account.h"
#include "infrastructure/dal/services/login_services.h"
#include "infrastructure/dal/services/notification_services.h"
#include "infrastructure/navigation/named_page.h"
#include "infrastructure/dal/store_report.h"
#include "platform/scan_link_module.h"
#include "presentation/core/router.h"
#include "presentation/core/text_editing_controller.h"
#include "presentation/core/user_list_source.h"

namespace zelvora {

class DesktopFinder;
class Router;
class ScanHttpServer;
struct ScanHttpReply;
struct ScanHttpRequest;

// Where a scanned code goes: the callback of the page that set it, held only
// while that page lives, so a closed page is never called back.
class ScanHook {
 public:
  using Callback = std::function<void(const std::string& code)>;

  void set(QObject* owner, Callback callback) {
    owner_ = owner;
    callback_ = owner ? std::move(callback) : Callback{};
  }
  void clear() {
    owner_.clear();
    callback_ = {};
  }
  bool isSet() const { return owner_ && callback_; }
  // Runs the callback when its owner still lives; false when nothing took it.
  bool call(const std::string& code) {
    if (!isSet()) {
      callback_ = {};
      return false;
    }
    const Callback callback = callback_;  // the callback may set another
    callback(code);
    return true;
  }

 private:
  QPointer<QObject> owner_;
  Callback callback_;
};

// The application's one page-wide controller: the package information, the
// users and clients of the current structure, the notifications, the feature
// search, the barcode link's state, the side menu's collapsed flag and the
// logout.
class MenuController : public PageController, public UserListSource {
  Q_OBJECT

 public:
  // Asked before a logout that would drop local changes the backend has not
  // accepted; `records` is their count. True goes on.
  using DataLossConfirmation = std::function<QCoro::Task<bool>(std::size_t records)>;

  MenuController(std::shared_ptr<LoginServices> loginServices,
                 std::shared_ptr<NotificationServices> notificationServices);
  ~MenuController() override;

  QCoro::Task<> onInit() override;
  QCoro::Task<> onReady() override;

  QCoro::Task<> getAllUser() override;
  QCoro::Task<> getAllClient();
  // The store's report: after a sign-in, a logout or a structure switch (the
  // session is not the one the lists were read for) the users and clients
  // are read again, quietly, each pulled once for the new session; otherwise
  // the changed users and clients of the structure are upserted or removed.
  void applyStoreChanges(const StoreReport& changes);
  ObservableList<UserAccount>& users() override { return users_; }

  // Back pressed on the start page: false shows "Cliquez a nouveau pour
  // fermer" and keeps the application; true within 2 s of the last press.
  QCoro::Task<bool> onWillPop();

  // The logout: stops the scan server, gives the stock of the sale being made
  // back, runs the full synchronisation, then, unless changes would be lost
  // and the user declines (the server starts again then), clears the local
  // database, the preferences (the settings stay: core/preferences.h), the
  // session and this controller's lists, and opens "/login" alone.
  QCoro::Task<> disconnect();

  // The barcode link (settings: platform/scan_link/scan_link_settings.h).
  // Desktop: starts the scan server on the link's address unless it runs or
  // is turned off; each code it receives goes to `scanHook`, each answer
  // carries `saleTotal`. A failure is one console line and no server. The
  // ready step and every later sign-in (registerPermanentControllers) start it.
  void startServer();
  // Stops the scan server (the logout does, first).
  void stopServer();
  // A sign-in with this controller already there: the search list of the
  // user's role, the session's users and clients (where the store's report
  // did not read them: a structure without a record), the desktop's server.
  void onSignedIn();
  // Phone: finds the desktop of the account on the local /24 (the one
  // remembered in `desktopHost` first) under the pairing overlay, which goes
  // down when the search ends. Returns once the desktop is known or the sweep
  // has started. Throws std::runtime_error when the phone has no local
  // network address (nothing is shown then).
  QCoro::Task<> discoverLocalServer();
  // Phone: relays a scanned code to the desktop; returns its sale total, or
  // 0.0 when none answered within the probe time-out (an error toast says so).
  QCoro::Task<double> scanResultSend(std::string code);

  // Feature search and page titles.
  void provideSeachList();
  // Filters displayedSearchPages by `text`, ignoring case.
  void filterSearchPages(const QString& text);
  std::string getPageName() const;
  static std::string getPageNameWithRoute(std::string_view route);

  // In-app and phone notifications.
  void createNotification(std::string route, std::string subtitle, std::string title,
                          std::int64_t userId);
  void createScheduleNotification(DateTime start, std::string subtitle, std::string title,
                                  std::int64_t userId);
  void showScheduleNotification(const std::string& body, DateTime at, const std::string& title);
  void showNotification(const std::string& body, const std::string& title);
  QCoro::Task<> getAllNotification();
  // Loads, then opens the panel over `host` (the main window).
  QCoro::Task<> openNotification(QSize screenSize, QWidget* host = nullptr);
  QWidget* buildNotification();
  // Tap on a card: marks it seen and opened, closes the panel, opens its route.
  QCoro::Task<> openNotificationRoute(NotificationMessage notification);

  Router* router() const;
  void setRouter(Router* router) { router_ = router; }
  void setDataLossConfirmation(DataLossConfirmation confirm) { confirmDataLoss_ = std::move(confirm); }
  // The default confirmation: a second dialog naming the count.
  static QCoro::Task<bool> askDataLoss(std::size_t records);

  Observable<std::string> appName{""};
  Observable<std::string> packageName{""};
  Observable<std::string> version{""};
  Observable<std::string> buildNumber{""};
  Observable<std::string> desktopHost{""};
  Observable<int> notificationCount{0};
  Observable<double> syncPercent{0.0};
  Observable<double> saleTotal{0.0};
  Observable<bool> minMenu{false};
  ObservableList<Client> clients;
  ObservableList<NotificationMessage> notifications;
  Observable<bool> refreshFlag{true};
  ObservableList<NamedPage> searchPages;
  ObservableList<NamedPage> displayedSearchPages;
  TextEditingController searchTextController;
  // Set by the point of sale while it lives; the barcode link calls it.
  ScanHook scanHook;
  // Desktop: the running scan server, or none.
  ScanServerPtr scanServer;
  std::optional<DateTime> lastBackPress;

  const std::shared_ptr<LoginServices> loginServices;
  const std::shared_ptr<NotificationServices> notificationServices;

  static constexpr const char* kChannelKey = "basic_channel_6663";

 private:
  void scheduleExpenseReminder();
  // The scan server's answer to one request.
  ScanHttpReply onScanRequest(const ScanHttpRequest& request);
  // Everything of the old account: the session, the lists, the listeners.
  void resetAfterLogout();
  QPointer<QWidget> panel_;
  QPointer<Router> router_;
  DataLossConfirmation confirmDataLoss_;
  ObservableList<UserAccount> users_;
  // The session the users and clients were read for (SessionState::sessionNumber).
  std::uint64_t listedSession_ = 0;
  // Counts the loads: a load overtaken by a newer one keeps nothing.
  std::uint64_t listLoads_ = 0;
  // The session the lists' last read was started for.
  std::uint64_t listsLoadedFor_ = 0;
  // The lists were read once (the ready step); reports change them from then on.
  bool listsRead_ = false;
  // Another session: the lists read before are dropped, and with `read` the
  // session's are read.
  void openSessionLists(bool read);
  // The users and clients of a new session, each pulled once for it.
  QCoro::Task<> reloadLists();
  // Phone: the running search for the desktop.
  std::unique_ptr<DesktopFinder> finder_;
};

}  // namespace zelvora
