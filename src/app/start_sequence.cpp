#include "app/start_sequence.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <exception>
#include <optional>
#include <system_error>
#include <utility>

#include "app/clean_close.h"
#include "app/feature_pages.h"
#include "app/store_guard.h"
#include "core/crash_stack.h"
#include "core/data_folder.h"
#include "core/log.h"
#include "domain/store/local_database.h"
#include "infrastructure/dal/services/local_store_services.h"
#include "platform/objectdb/disk_error.h"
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
  QString refusal;
  dataDir_ = AppStartup::applicationSupportDirectory(&refusal);
  if (dataDir_.empty()) {
    // The data folder failed its second check: nothing in it is used.
    AppStartup::showStartupFailure(refusal, options_.closeAfterMs);
    return false;
  }
  startWalk();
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
  shown_ = true;
  return true;
}

void StartSequence::whenReady(std::function<void()> fn) {
  if (ready_) {
    fn();
  } else {
    whenReady_.push_back(std::move(fn));
  }
}

namespace {

// A failure of the database's own, which its check may explain.
bool mayBeDamage(const std::exception& error) {
  return dynamic_cast<const objectdb::ObjectDbError*>(&error) &&
         !dynamic_cast<const store_guard::CheckFailed*>(&error) &&
         !dynamic_cast<const objectdb::DiskFullError*>(&error) &&
         !dynamic_cast<const objectdb::ReadOnlyError*>(&error);
}

// What the offer to set a refused database aside says of its changes not yet sent.
QString freshStartOffer(const std::optional<store_guard::Carried>& carried) {
  QString text = QStringLiteral(
      "Vous pouvez mettre cette base de côté (elle est conservée dans le même dossier) et "
      "repartir d'une base vide : les données déjà envoyées seront de nouveau téléchargées à la "
      "connexion.");
  if (!carried) {
    // Not even counted: none is promised, none is said to be there.
    return text + QStringLiteral(
                      " Si elle contient des modifications pas encore envoyées, elles ne peuvent "
                      "pas être lues : elles resteront dans le fichier mis de côté et ne seront "
                      "pas envoyées.");
  }
  if (carried->unproven) {
    // Their own table is damaged: no count is promised.
    const QString may = QStringLiteral(
        " Elle peut contenir des modifications pas encore envoyées, mais la liste qui les garde "
        "est endommagée : ");
    if (carried->carried == 0) {
      return text + may +
             QStringLiteral("celles qui ne peuvent pas être lues resteront dans le fichier mis "
                            "de côté et ne seront pas envoyées.");
    }
    return text + may +
           (carried->carried == 1
                ? QStringLiteral("1 a pu être lue, elle sera reprise dans la nouvelle base et "
                                 "envoyée à la prochaine synchronisation ; les autres resteront "
                                 "dans le fichier mis de côté.")
                : QStringLiteral("%1 ont pu être lues, elles seront reprises dans la nouvelle "
                                 "base et envoyées à la prochaine synchronisation ; les autres "
                                 "resteront dans le fichier mis de côté.")
                      .arg(carried->carried));
  }
  if (carried->pending == 0) {
    return text + QStringLiteral(" Elle ne contient aucune modification pas encore envoyée.");
  }
  if (carried->carried == carried->pending) {
    return text + (carried->pending == 1
                       ? QStringLiteral(" Elle contient 1 modification pas encore envoyée : elle "
                                        "sera reprise dans la nouvelle base et envoyée à la "
                                        "prochaine synchronisation.")
                       : QStringLiteral(" Elle contient %1 modifications pas encore envoyées : "
                                        "elles seront reprises dans la nouvelle base et envoyées à "
                                        "la prochaine synchronisation.")
                             .arg(carried->pending));
  }
  if (carried->carried == 0) {
    return text + (carried->pending == 1
                       ? QStringLiteral(" Elle contient 1 modification pas encore envoyée, qui ne "
                                        "peut pas être lue : elle restera dans le fichier mis de "
                                        "côté et ne sera pas envoyée.")
                       : QStringLiteral(" Elle contient %1 modifications pas encore envoyées, qui "
                                        "ne peuvent pas être lues : elles resteront dans le "
                                        "fichier mis de côté et ne seront pas envoyées.")
                             .arg(carried->pending));
  }
  return text + QStringLiteral(" Elle contient %1 modifications pas encore envoyées : %2 seront "
                               "reprises dans la nouvelle base et envoyées à la prochaine "
                               "synchronisation, les autres ne peuvent pas être lues et resteront "
                               "dans le fichier mis de côté.")
                    .arg(carried->pending)
                    .arg(carried->carried);
}

}  // namespace

void StartSequence::startWalk() {
  // From here on a crash has the next start check the database.
  store_guard::markOnCrash(dataDir_);
  unfinished_ = store_guard::lastStartUnfinished(dataDir_);
  if (unfinished_) {
    // Checked whole: the record of the last close counts for nothing.
    store_guard::takeCleanClose(store::localDatabaseFile(dataDir_));
    return;
  }
  // Damage that came while the program was closed: unless the file is exactly as the program
  // left it, the pages are read before anything writes them, beside the rest of the start's
  // work (the faces, the pages); a file changed since a clean close is checked whole.
  try {
    walk_ = std::async(std::launch::async, [file = store::localDatabaseFile(dataDir_)] {
      useCrashStack();
      return store_guard::walkUnlessAsLeft(file);
    });
  } catch (const std::system_error& error) {
    logError(std::string("The database's pages are read at its opening: ") + error.what());
  }
}

bool StartSequence::openStore() {
  const std::filesystem::path file = store::localDatabaseFile(dataDir_);
  bool checked = false;
  try {
    // The last repair crashed: it is not run into the same crash again.
    if (store_guard::mendCrashed(dataDir_)) {
      throw store_guard::CheckFailed("The last repair of the database ended in a crash: " +
                                     file.string());
    }
    // The last start ended before it was ready, or crashed: the database may hold a page that
    // crashes LMDB, so a child reads it whole first. A database that passes is opened, however
    // many crashes came before.
    if (unfinished_) {
      store_guard::checkInChild(options_.program, file);
      checked = true;
    }
    store_guard::markStart(dataDir_);
    store_guard::LastClose last = store_guard::LastClose::kUnknown;
    if (walk_.valid()) {
      last = walk_.get();
    } else if (!checked) {
      last = store_guard::walkUnlessAsLeft(file);
    }
    if (last == store_guard::LastClose::kChanged) {
      // Changed while the program was closed: checked whole and mended, as after an unfinished
      // run.
      store_guard::checkInChild(options_.program, file);
      checked = true;
    }
    // A record left out by a read has the next start check the database whole and mend its
    // entries, as after an unfinished run.
    const auto leftOut = [dir = dataDir_, leftOut = recordsLeftOut_] {
      if (std::exchange(*leftOut, true)) return;
      store_guard::markStart(dir);
      logLine("A record was left out: the next start checks the database");
    };
    // After a check, the open and the mend repair what it found: a crash from here on has the
    // next start offer to set the store aside.
    if (checked) store_guard::startMending(dataDir_);
    AppStartup::openLocalDatabase(leftOut);
    // Its pages passed: id tables and indexes that differ from the records are rebuilt.
    if (checked) LocalStoreServices::mendEntries();
    if (!checked && AppStartup::sessionRecordsMissing()) {
      // A damaged page or entry can hide the signed-in account or structure: the check tells it
      // from an account that is really gone (a database set aside), which leads to the sign-in
      // page. What it finds to rebuild is rebuilt by an open: the store is opened again, and its
      // entries mended, before the session is read.
      logLine("The signed-in account or structure is not in the database: checking it");
      store_guard::checkInChild(options_.program, file);
      checked = true;
      store_guard::startMending(dataDir_);
      LocalStoreServices::close();
      AppStartup::openLocalDatabase(leftOut);
      LocalStoreServices::mendEntries();
    }
    LocalStoreServices::putBackSetAside();
    proveRepair(file);
    if (!LocalStoreServices::repaired().empty()) {
      const LocalStoreServices::KeptAside aside = LocalStoreServices::keptAside();
      AppStartup::tellKeptAside(aside.records, aside.unsentAmong);
    }
    store_guard::endMending();
    AppStartup::initNecessaireData();
    startPage_ = AppStartup::initialRoute();
    return true;
  } catch (const std::exception& error) {
    store_guard::endMending();
    if (!checked && mayBeDamage(error)) {
      // Refused only when its check fails; a database that passes is told as it failed.
      try {
        store_guard::checkInChild(options_.program, file);
      } catch (const std::exception& found) {
        tellFailure(found);
        return false;
      }
    }
    tellFailure(error);
    return false;
  }
}

void StartSequence::proveRepair(const std::filesystem::path& file) {
  if (LocalStoreServices::repaired().empty()) return;
  // Every record of every collection repaired decodes, from the decode its rebuild made of each.
  // A repair that leaves one that does not is never vouched for by a clean close: the store is
  // refused, and the fresh start offered with the changes not yet sent.
  const std::size_t undecoded = LocalStoreServices::undecodedAfterRepair();
  if (undecoded == 0) return;
  LocalStoreServices::close();
  throw store_guard::CheckFailed("The database's repair left " + std::to_string(undecoded) +
                                 " record(s) that do not decode: " + file.string());
}

void StartSequence::stopFor(const std::exception& error) {
  store_guard::disarmRestartOnCrash();
  logError(std::string("The local database failed: ") + error.what());
  failed_ = true;
  if (window_) window_->hide();
  // The message takes input.
  ready_ = true;
}

void StartSequence::tellFailure(const std::exception& error) {
  stopFor(error);
  if (dynamic_cast<const store_guard::CheckInterrupted*>(&error)) {
    AppStartup::showStartupFailure(
        QStringLiteral("Zelvora ne peut pas démarrer : la vérification de la base de données du "
                       "dossier « %1 » a été interrompue. Elle reprendra au prochain démarrage.")
            .arg(QString::fromStdString(data_folder::shown(dataDir_).string())),
        options_.closeAfterMs);
    return;
  }
  const QString text = AppStartup::databaseFailureText(dataDir_, error);
  if (!dynamic_cast<const store_guard::CheckFailed*>(&error)) {
    AppStartup::showStartupFailure(text, options_.closeAfterMs);
    return;
  }
  if (store_guard::openElsewhere(dataDir_)) {
    // Another program has it open: it is never set aside under that program.
    AppStartup::showStartupFailure(
        text + QStringLiteral(" Elle est en cours d'utilisation par un autre programme : fermez-le "
                              "puis relancez Zelvora."),
        options_.closeAfterMs);
    return;
  }
  const std::filesystem::path file = store::localDatabaseFile(dataDir_);
  const std::filesystem::path carry = store_guard::carryFolder(dataDir_);
  const std::optional<store_guard::Carried> carried =
      store_guard::carryInChild(options_.program, file, carry);
  const bool fresh =
      AppStartup::showStartupFailure(text, options_.closeAfterMs, freshStartOffer(carried));
  std::error_code ec;
  bool inUse = false;
  // This program lets the file go before it is moved.
  if (fresh) LocalStoreServices::close();
  if (fresh && !store_guard::moveAside(dataDir_, &inUse)) {
    std::filesystem::remove_all(carry, ec);
    const QString notMoved =
        inUse ? QStringLiteral("La base de données du dossier « %1 » n'a pas été mise de côté "
                               ": elle est en cours d'utilisation par un autre programme. "
                               "Fermez-le puis relancez Zelvora.")
              : QStringLiteral("La base de données du dossier « %1 » n'a pas pu être mise de "
                               "côté. Vérifiez les droits du dossier puis relancez Zelvora.");
    AppStartup::showStartupFailure(notMoved.arg(QString::fromStdString(data_folder::shown(dataDir_).string())),
                                   options_.closeAfterMs);
    return;
  }
  if (fresh) {
    if (carried && carried->carried > 0) {
      // The new database holds the changes not yet sent, to go at the next synchronisation.
      std::filesystem::rename(store::localDatabaseFile(carry), file, ec);
      if (ec) logError("The changes not yet sent could not be carried: " + ec.message());
    }
    std::filesystem::remove_all(carry, ec);
    // Afresh, in a new process: nothing of this one's database stays open.
    store_guard::clearStartMark(dataDir_);
    store_guard::startAgain(options_.program, options_.arguments);
  }
  std::filesystem::remove_all(carry, ec);
}

void StartSequence::storeFailed(const std::exception& error) {
  if (failed_) return;
  // The next start checks the database before it opens it; only that check can refuse it.
  store_guard::markStart(dataDir_);
  if (mayBeDamage(error)) {
    stopFor(error);
    AppStartup::showStartupFailure(
        QStringLiteral("Zelvora doit s'arrêter : une erreur de la base de données du dossier « %1 "
                       "» est survenue. Elle sera vérifiée au prochain démarrage.")
            .arg(QString::fromStdString(data_folder::shown(dataDir_).string())),
        options_.closeAfterMs);
  } else {
    tellFailure(error);
  }
  QCoreApplication::exit(1);
}

bool StartSequence::eventFilter(QObject* watched, QEvent* event) {
  // Windows painted inside the start (the index build's progress, the check's) are not its
  // first frame.
  if (shown_ && !firstFrame_ && event->type() == QEvent::Paint) {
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
  if (!*recordsLeftOut_) store_guard::clearStartMark(dataDir_);
  ready_ = true;
  for (auto& fn : std::exchange(whenReady_, {})) fn();
}

void StartSequence::closeCleanly() {
  // Only a store this start opened, and none that the next start checks whole anyway.
  if (!ready_ || failed_ || *recordsLeftOut_) return;
  if (store_guard::lastStartUnfinished(dataDir_)) return;
  store_guard::recordCleanClose(store::localDatabaseFile(dataDir_));
}

}  // namespace zelvora
