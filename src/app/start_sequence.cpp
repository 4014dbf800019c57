#include "app/start_sequence.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <unistd.h>

#include <exception>
#include <utility>

#include "app/feature_pages.h"
#include "app/store_guard.h"
#include "core/log.h"
#include "domain/store/local_database.h"
#include "platform/objectdb/object_db_error.h"
#include "presentation/comptabilite/widgets/export_data_widget.h"
#include "presentation/core/app_fonts.h"
#include "presentation/core/components/camera_scan_view.h"
#include "presentation/core/location.h"
#include "presentation/core/page_registry.h"
#include "presentation/core/router.h"
#include "presentation/gestion_commandes/commande_whatsapp.h"
#include "presentation/gestion_equipements/product_code_scanner.h"
#include "presentation/gestion_presences/widgets/check_presence_widget.h"
#include "presentation/main/app_startup.h"
#include "presentation/main/main_window.h"
#include "presentation/register/widgets/structure_form.h"
#include "presentation/core/user_input.h"

namespace zelvora {
namespace {

// The features' hooks into shared pages, none of them drawn in the first frame.
void installFeatureHooks() {
  AppStartup::initLocalNotifications();
  installExportDataWidget();
  installCheckPresence();
  installCommandeHooks();
  // The product form's camera scans: the point of sale's camera view, closed
  // after its first code.
  productCodeScanner() = [](QWidget* parent, std::function<void(const std::string&)> onCode) {
    struct Scan {
      bool done = false;
      QPointer<ScanDialog> dialog;
    };
    auto scan = std::make_shared<Scan>();
    scan->dialog = openCameraScan(parent, [scan, onCode](const QString& code) {
      if (scan->done) return;
      scan->done = true;
      onCode(code.toStdString());
      if (scan->dialog) scan->dialog->dismiss();
    });
    if (scan->done && scan->dialog) scan->dialog->dismiss();
  };
  // The structure form's location pick starts at the device's position.
  StructureForm::positionSource() =
      []() -> QCoro::Task<std::optional<std::pair<double, double>>> {
    const std::optional<GeoPosition> position = co_await determinePosition();
    if (!position) co_return std::nullopt;
    co_return std::make_pair(position->latitude, position->longitude);
  };
}

}  // namespace

StartSequence::StartSequence(Options options) : options_(std::move(options)) {
  qApp->installEventFilter(this);
}

StartSequence::~StartSequence() {
  // Ended normally, or told its failure.
  store_guard::disarmRestartOnCrash();
  if (qApp) qApp->removeEventFilter(this);
}

bool StartSequence::showFirstPage() {
  AppStartup::openPreferences();
  dataDir_ = AppStartup::applicationSupportDirectory();
  signedIn_ = AppStartup::hasSignedInUser();
  if (signedIn_) {
    // The home page reads the session and its collections, in the faces it draws with.
    AppFonts::install();
    installFeaturePages();
    if (!openStore()) return false;
  } else {
    // The sign-in page alone, chosen from the preferences; the database opens after it shows.
    AppFonts::installFirstFaces();
    installStartPageRows();
    startPage_ = "/login";
  }
  try {
    // The home page reads its collections as it is built.
    window_ = std::make_unique<MainWindow>(startPage_);
  } catch (const objectdb::ObjectDbError& error) {
    tellFailure(error);
    return false;
  }
  window_->show();
  return true;
}

void StartSequence::whenReady(std::function<void()> fn) {
  if (ready_) {
    fn();
  } else {
    whenReady_.push_back(std::move(fn));
  }
}

bool StartSequence::openStore() {
  try {
    // A crash once is checked for below (it left the mark); twice, the database is refused.
    if (store_guard::crashesBefore(options_.arguments) >= 2) {
      throw objectdb::ObjectDbError("The application ended twice with the database open");
    }
    // The last start ended before it was ready: the database may hold a page that crashes
    // LMDB, so a child reads it first.
    if (store_guard::lastStartUnfinished(dataDir_)) {
      store_guard::checkInChild(options_.program, store::localDatabaseFile(dataDir_));
    }
    store_guard::markStart(dataDir_);
    store_guard::armRestartOnCrash(options_.program, options_.arguments, dataDir_);
    AppStartup::openLocalDatabase();
    AppStartup::initNecessaireData();
    startPage_ = AppStartup::initialRoute();
    return true;
  } catch (const std::exception& error) {
    tellFailure(error);
    return false;
  }
}

void StartSequence::tellFailure(const std::exception& error) {
  store_guard::disarmRestartOnCrash();
  logError(std::string("Opening the local database failed: ") + error.what());
  failed_ = true;
  if (window_) window_->hide();
  // The message takes input.
  ready_ = true;
  const bool damaged = AppStartup::isDamagedDatabase(error);
  const bool fresh = AppStartup::showStartupFailure(
      AppStartup::databaseFailureText(dataDir_, error), options_.closeAfterMs, damaged);
  if (fresh && store_guard::moveAside(dataDir_)) {
    // Afresh, in a new process: nothing of this one's database stays open.
    store_guard::clearStartMark(dataDir_);
    std::vector<std::string> arguments{options_.program.toStdString()};
    for (const QString& a : store_guard::withoutCrashCount(options_.arguments)) {
      arguments.push_back(a.toStdString());
    }
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    logError("The application could not be started again");
  }
}

void StartSequence::storeFailed(const std::exception& error) {
  if (failed_) return;
  // The next start checks the database before it opens it.
  store_guard::markStart(dataDir_);
  tellFailure(error);
  QCoreApplication::exit(1);
}

bool StartSequence::eventFilter(QObject* watched, QEvent* event) {
  if (!firstFrame_ && event->type() == QEvent::Paint) {
    firstFrame_ = true;
    // Once this frame is painted, before any input is taken.
    QTimer::singleShot(0, this, &StartSequence::afterFirstFrame);
  }
  if (!ready_ && isUserInput(event->type())) return true;
  return QObject::eventFilter(watched, event);
}

void StartSequence::afterFirstFrame() {
  if (failed_) return;
  if (!signedIn_) {
    installFeaturePages();
    if (!openStore()) {
      QCoreApplication::exit(1);
      return;
    }
    registerFeaturePages(PageRegistry::instance());
    if (startPage_ != "/login") window_->router().offAll(startPage_);
    AppFonts::install();
  }
  installFeatureHooks();
  becomeReady();
}

void StartSequence::becomeReady() {
  // The restart on a crash stays armed: the database's pages are read all along.
  store_guard::clearStartMark(dataDir_);
  ready_ = true;
  for (auto& fn : std::exchange(whenReady_, {})) fn();
}

}  // namespace zelvora
