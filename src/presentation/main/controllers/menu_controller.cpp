/*
 * Runs the application shell: it loads the session's users and clients, keeps them in step with
 * the store, links a phone's barcode scans to the desktop, filters the page search and logs out.
 * onInit gathers contact and package data, onReady then reads the lists, and from there store
 * reports and sign-ins refresh them. The loads share one counter and two session numbers, which
 * decide whether a finished load still counts and whether another is due. Since coroutines may
 * resume after the controller is gone, they hold a QPointer to it and test that before touching
 * members.
 */
#include "presentation/main/controllers/menu_controller.h"

#include <QApplication>
#include <QSettings>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/clock.h"
#include "core/detached_task.h"
#include "core/config/http_client.h"
#include "core/config/http_options.h"
#include "core/number_text.h"
#include "core/error_text.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/preferences.h"
#include "core/service_locator.h"
#include "domain/providers/session_state.h"
#include "domain/providers/user_account_repository_impl.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "infrastructure/dal/services/local_store_services.h"
#include "infrastructure/dal/store_changes.h"
#include "infrastructure/navigation/nav.h"
#include "infrastructure/session/session_records.h"
#include "infrastructure/session/session_view.h"
#include "platform/scan_link/desktop_finder.h"
#include "platform/scan_link/scan_http_server.h"
#include "platform/scan_link/scan_link_settings.h"
#include "platform/scan_link/scan_link_wire.h"
#include "platform/scan_link/subnet_sweep.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/confirm_dialog.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/app_identity.h"
#include "presentation/core/follow_rows.h"
#include "presentation/core/navigator.h"
#include "presentation/core/router.h"
#include "presentation/core/short_toast.h"
#include "presentation/core/show_matching.h"

namespace zelvora {
namespace {

constexpr std::int64_t kBackPressWindowUs = 2'000'000;
constexpr const char* kPairingText = "Appairage de l'application";
constexpr const char* kNoDesktopText = "Mauvaise connexion a l'application desktop";

// The desktop's total as its answer writes it; 0.0 for anything else.
double readTotal(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be one finite number: "12.50" gives 12.5, while "12,50" stops at the
  // comma and gives 0.0. The isfinite test is needed because from_chars also accepts "inf" and
  // "nan".
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0.0;
  return value;
}

// The account reference the link compares and sends: the current structure's.
std::string linkReference() {
  // Empty when the structure has no such identifier; onScanRequest then refuses every request.
  return SessionState::shared()->currentStructure->apiObjetId.value_or(std::string());
}

}  // namespace

// Static and free of member access, so a dialog still open when the controller goes away can
// finish without it.
QCoro::Task<bool> MenuController::askDataLoss(std::size_t records) {
  const QString text =
      QStringLiteral("%1 enregistrement(s) n'ont pas encore ete envoyes au serveur et seront "
                     "perdus. Se deconnecter quand meme ?")
          .arg(records);
  // Named, not a temporary in the co_await expression (GCC 12 destroys those twice).
  ConfirmDialog::Options options{.title = QStringLiteral("Donnees non synchronisees"),
                                 .content = text,
                                 .confirmLabel = QStringLiteral("Deconnecter")};
  const bool confirmed = co_await ConfirmDialog::ask(nullptr, std::move(options));
  co_return confirmed;
}

MenuController::MenuController(std::shared_ptr<LoginServices> login,
                               std::shared_ptr<NotificationServices> notification)
    : loginServices(std::move(login)),
      notificationServices(std::move(notification)),
      confirmDataLoss_(askDataLoss) {
  // Reports may arrive from construction on; applyStoreChanges ignores them until the lists have
  // been read once.
  StoreChanges::follow(this, [this](const StoreReport& changes) { applyStoreChanges(changes); });
}

// A search still running leaves its overlay to this destructor, because the search's end callback
// dismisses it only while the controller lives. The server is stopped here since its request
// handler captures this controller by plain pointer.
MenuController::~MenuController() {
  if (panel_) delete panel_.data();
  stopServer();
  if (finder_ && finder_->searching()) AppLoadingOverlay::instance()->dismiss();
}

QCoro::Task<> MenuController::onInit() {
  co_await PageController::onInit();
  // The user pickers find the users through the shell's list source.
  ServiceLocator& locator = ServiceLocator::instance();
  // Only the registered instance publishes itself as the list source. The aliasing pointer shares
  // ownership with the registered controller, so whoever holds the source keeps the controller
  // alive too.
  if (auto registered = locator.find<MenuController>(); registered.get() == this) {
    locator.put<UserListSource>(std::shared_ptr<UserListSource>(registered, this));
  }
  logLine("=====================================> onInit");
  logLine("=====================================> onReady");
  // The loading overlay already has the look the application wants (2 s
  // messages, dark mask, no tap-through); nothing to set here.
  QPointer<MenuController> self(this);
  // A failed request keeps the record start-up registered; the rest still loads.
  std::optional<ContactUsConfig> contact;
  try {
    contact = co_await loginServices->getContactUsConfig();
  } catch (const std::exception& e) {
    logError("getContactUsConfig " + errorText(e));
  }
  if (!self) co_return;
  if (contact) updateContactUsInfo(*contact);
  const std::optional<UserAccount> stored = co_await loginServices->getLocalUser();
  if (!self) co_return;
  if (stored) {
    co_await updateUsersInfo(*stored);
    if (!self) co_return;
  }
  const AppIdentity id = appIdentity();
  appName = id.appName;
  packageName = id.packageName;
  version = id.version;
  buildNumber = id.buildNumber;
}

QCoro::Task<> MenuController::onReady() {
  QPointer<MenuController> self(this);
  // The two loads run one after the other on purpose: both advance listLoads_, so starting the
  // second before the first had ended would make the first drop its result.
  co_await getAllUser();
  if (!self) co_return;
  co_await getAllClient();
  if (!self) co_return;
  provideSeachList();
  if (Platform::isDesktop()) {
    startServer();
    co_return;
  }
  scheduleExpenseReminder();
}

void MenuController::startServer() {
  if (scanServer) return;  // one server per process
  const ScanLinkSettings settings = ScanLinkSettings::current();
  if (!settings.enabled) return;
  try {
    // When listening throws, scanServer stays empty, so a later call tries again instead of
    // stopping at the check above.
    scanServer = scanLink().listen(
        settings, [this](const ScanHttpRequest& request) { return onScanRequest(request); });
  } catch (const std::exception& e) {
    logError("Oh noes! " + errorText(e) + " ");
  }
}

void MenuController::stopServer() { scanServer.reset(); }

void MenuController::onSignedIn() {
  // A report still gathered goes first: it may have read this session's lists.
  if (const auto changes = StoreChanges::shared()) changes->flush();
  const auto session = SessionState::shared();
  provideSeachList();
  // The flush above may already have started this session's read through applyStoreChanges, which
  // sets listsLoadedFor_; the comparison then avoids a second one. A declined logout also lands
  // here with the session unchanged, and so keeps its lists.
  if (listsRead_ && session->currentUser->id && listsLoadedFor_ != session->sessionNumber()) {
    openSessionLists(true);
  }
  if (Platform::isDesktop()) startServer();
}

ScanHttpReply MenuController::onScanRequest(const ScanHttpRequest& request) {
  const std::string reference = linkReference();
  logLine("startServer : " + scan_link::queryLogText(request.query, reference));
  const std::string* given = scan_link::queryValue(request.query, scan_link::kAccountParam);
  // The empty test comes before the comparison because an empty reference would otherwise match a
  // request that sends an empty account value.
  if (!given || reference.empty() || !scan_link::constantTimeEquals(*given, reference)) {
    return ScanHttpReply{.status = 401, .body = std::string(scan_link::kRefusalText)};
  }
  if (const std::string* code = scan_link::queryValue(request.query, scan_link::kCodeParam)) {
    // The phone's pairing word is no code of any product.
    if (*code != scan_link::kProbeWord) scanHook.call(*code);
  }
  // "codeBarAdd" alone is taken and changes nothing.
  return ScanHttpReply{.status = 200, .body = doubleToText(saleTotal())};
}

QCoro::Task<> MenuController::discoverLocalServer() {
  if (!Platform::isPhone()) co_return;
  const ScanLinkSettings settings = ScanLinkSettings::current();
  const ScanLinkModule& link = scanLink();
  std::vector<QString> hosts = link.linkSubnetHosts(settings);
  if (hosts.empty()) throw std::runtime_error("discoverLocalServer: no local network address");
  const QPointer<MenuController> self(this);
  const std::shared_ptr<AppLoadingOverlay> overlay = AppLoadingOverlay::instance();
  overlay->show(kPairingText);
  // The earlier search is stopped before its finder is replaced, so that two sweeps do not report
  // into the same desktopHost.
  if (finder_) finder_->stop();
  finder_ = std::make_unique<DesktopFinder>(
      linkReference(), settings.port, settings.probeTimeout,
      link.tcpSweep(settings.probeTimeout, settings.sweepParallel));
  DesktopFinder* finder = finder_.get();
  const std::string known = desktopHost();
  if (!known.empty()) {
    const bool still = co_await finder->isDesktop(QString::fromStdString(known));
    // The raw pointer serves only as an identity here: a newer search replaces finder_ and a
    // logout empties it, and in both cases this run must leave the overlay and the host alone.
    if (!self || finder_.get() != finder) co_return;  // gone, or a newer search took over
    if (still) {
      overlay->dismiss();
      co_return;
    }
  }
  finder->search(
      std::move(hosts),
      [self](const QString& host) {
        if (!self) return;
        self->desktopHost = host.toStdString();
        logLine("discoverLocalServer : " + host.toStdString() + " true");
      },
      [self, overlay] {
        if (self) overlay->dismiss();
      });
}

// Each failure ends in 0.0, and saleTotal is set to 0.0 as well once a request has been made. With
// no known host nothing is sent and saleTotal keeps its value. A 200 whose body is not a number
// still counts as a success, with a total of 0.0.
QCoro::Task<double> MenuController::scanResultSend(std::string code) {
  if (!Platform::isPhone()) co_return 0.0;
  const std::string host = desktopHost();
  if (host.empty()) {
    CustomToast::errorToast(QString::fromLatin1(kNoDesktopText));
    co_return 0.0;
  }
  const QPointer<MenuController> self(this);
  const ScanLinkSettings settings = ScanLinkSettings::current();
  const std::string url = "http://" + host + ":" + std::to_string(settings.port) + "/";
  // A desktop that does not answer within the probe's time is as good as gone.
  HttpOptions options = HttpOptions::fromSettings();
  options.connectTimeout = settings.probeTimeout;
  options.sendTimeout = settings.probeTimeout;
  options.receiveTimeout = settings.probeTimeout;
  options.requestTimeout = settings.probeTimeout;
  const auto relay = std::make_shared<HttpClient>(std::move(options));
  HttpClient::Pairs query{{std::string(scan_link::kAccountParam), linkReference()},
                          {std::string(scan_link::kCodeParam), std::move(code)}};
  std::string refusal;
  try {
    const HttpReply reply = co_await relay->get(url, std::move(query));
    if (!self) co_return 0.0;
    if (reply.status == 200) {
      const double total = readTotal(reply.bodyText());
      saleTotal = total;
      ShortToast::show(QStringLiteral("Fait !"));
      co_return total;
    }
    refusal = reply.statusMessage;
  } catch (const HttpError& e) {
    if (!self) co_return 0.0;
    // Without a reply, as after a time-out, refusal stays empty and the toast below falls back to
    // the fixed text.
    if (e.reply()) refusal = e.reply()->statusMessage;
  }
  saleTotal = 0.0;
  CustomToast::errorToast(refusal.empty() ? QString::fromLatin1(kNoDesktopText)
                                          : QString::fromStdString(refusal));
  co_return 0.0;
}

QCoro::Task<> MenuController::getAllClient() {
  QPointer<MenuController> self(this);
  AppLoadingOverlay::instance()->show("");
  clients.clear();
  listsRead_ = true;
  listedSession_ = SessionState::shared()->sessionNumber();
  listsLoadedFor_ = listedSession_;
  const std::uint64_t load = ++listLoads_;
  const std::vector<Client> loaded = co_await loginServices->getAllClient();
  if (!self) co_return;
  // Dismissed before the check for a newer load, so that an overtaken load still closes the
  // overlay it opened.
  AppLoadingOverlay::instance()->dismiss();
  if (load != listLoads_) co_return;
  clients.assignAll(loaded);
}

QCoro::Task<> MenuController::getAllUser() {
  QPointer<MenuController> self(this);
  AppLoadingOverlay::instance()->show("");
  listsRead_ = true;
  listedSession_ = SessionState::shared()->sessionNumber();
  listsLoadedFor_ = listedSession_;
  const std::uint64_t load = ++listLoads_;
  std::vector<UserAccount> loaded = co_await loginServices->getAllUser();
  if (!self) co_return;
  AppLoadingOverlay::instance()->dismiss();
  if (load != listLoads_) co_return;
  // An empty result leaves the users already listed in place, unlike getAllClient, which clears
  // its list before reading.
  if (!loaded.empty()) {
    // In place: the readers are not told.
    const QSignalBlocker quiet(&users_);
    users_.assignAll(std::move(loaded));
  }
}

// With read false only listedSession_ moves on, and listsLoadedFor_ keeps the old number as a mark
// that a read is still due. For example, lists loaded for session 4 and a report in session 5
// without a structure leave 5 and 4; onSignedIn then sees 4 differ from 5 and reads. Advancing
// listLoads_ makes loads already under way drop their results.
void MenuController::openSessionLists(bool read) {
  listedSession_ = SessionState::shared()->sessionNumber();
  ++listLoads_;
  users_.clear();
  clients.clear();
  if (!read) return;
  listsLoadedFor_ = listedSession_;
  startDetached(reloadLists(), "reloadLists");
}

QCoro::Task<> MenuController::reloadLists() {
  QPointer<MenuController> self(this);
  // Held by the coroutine itself, so the services outlive the awaits even if the controller does
  // not.
  const std::shared_ptr<LoginServices> services = loginServices;
  const std::uint64_t load = ++listLoads_;
  std::vector<UserAccount> users;
  std::vector<Client> found;
  try {
    users = co_await services->getAllUser(Reading::OncePerSession);
    if (!self || load != listLoads_) co_return;
    found = co_await services->getAllClient(Reading::OncePerSession);
  } catch (const std::exception& e) {
    // A failure does not end the reload: what was read before it is still assigned. If the clients
    // fail, the new users appear with an empty client list; if the users fail, both lists end up
    // empty.
    logError("reloadLists " + errorText(e));
  }
  if (!self || load != listLoads_) co_return;
  users_.assignAll(std::move(users));
  clients.assignAll(std::move(found));
}

void MenuController::applyStoreChanges(const StoreReport& changes) {
  if (!changes.touches(Client::kClassName) && !changes.touches(UserAccount::kClassName) &&
      !changes.touches(Structure::kClassName)) {
    return;
  }
  if (!listsRead_) return;  // the ready step reads them
  const auto session = SessionState::shared();
  // Item-by-item changes make sense only on lists of the same session; after a switch the old rows
  // belong to another account or structure, so they are dropped whole.
  if (session->sessionNumber() != listedSession_) {
    // Without a structure yet the sign-in reads them once it has ended.
    openSessionLists(session->currentStructure->id.has_value());
    return;
  }
  const std::shared_ptr<LoginServices> services = loginServices;
  // The lookups capture the services rather than this controller, so they do not depend on its
  // lifetime. The last argument decides which stored records belong in the list.
  applyStoreItems<UserAccount>(
      changes, users_, [services](const auto& ids) { return services->storedUsers(ids); },
      UserAccountRepositoryImpl::ofSession);
  applyStoreItems<Client>(
      changes, clients, [services](const auto& ids) { return services->storedClients(ids); },
      liveInStructure<Client>);
}

QCoro::Task<bool> MenuController::onWillPop() {
  const DateTime now = Clock::now();
  // A second press 1.5 s after the first returns true, and so does one at exactly 2 s. One at 3 s
  // returns false and starts a new window from that press.
  if (!lastBackPress ||
      now.microsecondsSinceEpoch() - lastBackPress->microsecondsSinceEpoch() > kBackPressWindowUs) {
    lastBackPress = now;
    ShortToast::show(QStringLiteral("Cliquez a nouveau pour fermer"));
    co_return false;
  }
  co_return true;
}

Router* MenuController::router() const {
  // A router set by hand wins while it exists; once destroyed, its QPointer is null and the
  // navigator's router is used again.
  if (router_) return router_;
  return Navigator::instance().router();
}

void MenuController::provideSeachList() {
  const std::vector<NamedPage> pages = Nav::searchPages(SessionView::current().userRole());
  searchPages.assignAll(pages);
  // Both lists start equal; filterSearchPages rebuilds the displayed one from searchPages, which
  // stays complete, so calling this again undoes a filter.
  displayedSearchPages.assignAll(pages);
}

void MenuController::filterSearchPages(const QString& text) {
  showMatching(displayedSearchPages, searchPages, text,
               [](const NamedPage& page, const QString& needle) {
                 // Only the title is lowered here, so the needle must arrive in lower case to
                 // match.
                 return QString::fromStdString(page.title).toLower().contains(needle);
               });
}

std::string MenuController::getPageName() const {
  const Router* r = router();
  return r ? Nav::getPageNameWithRoute(r->currentRoute()) : std::string();
}

std::string MenuController::getPageNameWithRoute(std::string_view route) {
  return Nav::getPageNameWithRoute(route);
}

// The order matters: the stock is given back before the synchronisation so the backend receives
// it, and the local store is cleared only after everything was accepted or the person agreed to
// the loss. The session is reset after that, and the login page opens last, over emptied lists.
QCoro::Task<> MenuController::disconnect() {
  QPointer<MenuController> self(this);
  const auto overlay = AppLoadingOverlay::instance();
  // No scan is taken while the session ends.
  stopServer();
  overlay->show("");
  // What reaches the backend is the stock without the sale left unfinished.
  EquipementServices().giveBackSelections();
  SyncProgress ignored = [](double) {};  // named: see above on co_await temporaries
  const FullSyncReport report = co_await loginServices->syncAllData(std::move(ignored));
  if (!self) co_return;
  if (!report.pendingCollections.empty()) {
    // Offline or refused: clearing now would lose what the backend never got.
    const std::size_t lost = LocalStoreServices::pendingRecordCount(report.pendingCollections);
    logLine("disconnect: " + std::to_string(lost) + " local change(s) not accepted by the backend");
    // Taken down before the question, so the loading mask does not cover the dialog.
    overlay->dismiss();
    if (!confirmDataLoss_) co_return;
    // A local copy keeps the callable alive during the await, even if setDataLossConfirmation
    // replaces the member or the controller is destroyed.
    const DataLossConfirmation confirm = confirmDataLoss_;
    const bool confirmed = co_await confirm(lost);
    if (!self) co_return;
    if (!confirmed) {
      onSignedIn();  // the session goes on
      co_return;
    }
    overlay->show("");
  }
  LocalStoreServices::clearAll();
  auto prefs = ServiceLocator::instance().find<QSettings>();
  overlay->dismiss();
  // The settings a person wrote in the same file stay for the next sign-in.
  if (prefs && !clearPreferences(*prefs)) {
    logError("disconnect: the preferences could not be cleared");
    co_return;
  }
  resetAfterLogout();
  if (Router* r = router()) r->offAll("/login");
}

void MenuController::resetAfterLogout() {
  const auto session = SessionState::shared();
  session->updateSessionStructureInfo(Structure{});
  session->updateUsersSessionInfo(UserAccount{});
  session->currentUser->currentAddress.reset();
  // Loads still under way see a newer count when they resume and keep nothing, so the old
  // account's rows cannot come back after the clearing. listsRead_ stays true, which lets the next
  // sign-in reload the lists without another ready step.
  ++listLoads_;
  listedSession_ = 0;
  users_.clear();
  clients.clear();
  notifications.clear();
  notificationCount = 0;
  searchPages.clear();
  displayedSearchPages.clear();
  searchTextController.clear();
  desktopHost = std::string();
  saleTotal = 0.0;
  scanHook.clear();
  stopServer();
  if (finder_) {
    // The overlay is dismissed only for a search still running; a finished one has already taken
    // its own down.
    if (finder_->searching()) AppLoadingOverlay::instance()->dismiss();
    finder_.reset();
  }
  if (panel_) delete panel_.data();
}

}  // namespace zelvora
