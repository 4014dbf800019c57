#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/module_check.h"
#include "app/quit_on_first_paint.h"
#include "app/single_start.h"
#include "app/start_sequence.h"
#include "app/store_guard.h"
#include "core/log.h"
#include "platform/objectdb/object_db_error.h"
#include "presentation/main/app_startup.h"

namespace {

// An error of the database that reaches the event loop is told instead of ending the process.
class Application : public QApplication {
 public:
  using QApplication::QApplication;
  zelvora::StartSequence* start = nullptr;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const zelvora::objectdb::ObjectDbError& error) {
      // One stored record that does not decode (RecordDecodeError among them) is no reason to
      // stop: the reads leave such records out; one that got this far is logged and passed.
      if (dynamic_cast<const zelvora::objectdb::FormatError*>(&error) ||
          dynamic_cast<const zelvora::objectdb::RangeError*>(&error)) {
        zelvora::logError(std::string("A stored record could not be read: ") + error.what());
        return true;
      }
      if (!start) throw;
      start->storeFailed(error);
      return true;
    }
  }
};

// A crash from the program's first moment runs it again once (never the message that follows
// a crash soon after a restart).
void armFromTheStart(int argc, char* argv[]) {
  const std::string crashed = std::string("--") + zelvora::store_guard::kCrashedOption;
  QStringList arguments;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == crashed) return;
    arguments << QString::fromLocal8Bit(argv[i]);
  }
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) program = std::filesystem::absolute(argv[0], ec);
  zelvora::store_guard::armRestartOnCrash(QString::fromStdString(program.string()), arguments);
}

// Why this start ends, in the user's words: `refused` is the folder or file that ended the claim.
QString claimRefusal(zelvora::SingleStart::Claim claim, const std::filesystem::path& dataDir,
                     const std::filesystem::path& refused) {
  using Claim = zelvora::SingleStart::Claim;
  const QString named = QString::fromStdString(refused.string());
  switch (claim) {
    case Claim::kNotTheUsers:
      return zelvora::AppStartup::folderRefusalText(zelvora::PrivateFolder::State::kNotTheUsers,
                                                    refused);
    case Claim::kOpenToOthers:
      return zelvora::AppStartup::folderRefusalText(zelvora::PrivateFolder::State::kOpenToOthers,
                                                    refused);
    case Claim::kReadOnly:
      return zelvora::AppStartup::readOnlyFolderText(dataDir);
    case Claim::kDiskFull:
      return zelvora::AppStartup::diskFullText(dataDir);
    case Claim::kNoFolder:
      return zelvora::AppStartup::folderRefusalText(zelvora::PrivateFolder::State::kFailed,
                                                    refused);
    case Claim::kNotItsFile:
      return zelvora::AppStartup::notItsFileText(refused);
    case Claim::kNoLock:
      return QStringLiteral("Zelvora ne peut pas démarrer : le fichier « %1 », qui empêche deux "
                            "Zelvora d'ouvrir les mêmes données, ne peut être ni créé ni "
                            "verrouillé. Supprimez-le, puis relancez l'application.")
          .arg(named);
    case Claim::kNoProc:
      return zelvora::AppStartup::noProcText();
    case Claim::kStoreHeld:
      return QStringLiteral("Zelvora est déjà ouvert sur la base de données « %1 », atteinte par un "
                            "autre nom ou un autre dossier. Fermez-le, puis relancez "
                            "l'application.")
          .arg(named);
    case Claim::kNotAnswering:
      return QStringLiteral("Zelvora est déjà ouvert, mais ne répond pas. Attendez qu'il réponde "
                            "ou fermez-le, puis relancez l'application.");
    case Claim::kThisOne:
    case Claim::kBroughtForward:
      break;
  }
  return QString();
}

}  // namespace

int main(int argc, char* argv[]) {
  // A child reading a database file before a start opens it.
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], zelvora::store_guard::kCheckArgument) == 0) {
    const bool atStart =
        argc == 4 && std::strcmp(argv[3], zelvora::store_guard::kAtStartArgument) == 0;
    return zelvora::store_guard::runCheck(argv[2], atStart);
  }
  // A child copying the changes not yet sent of a refused database.
  if (argc == 4 && std::strcmp(argv[1], zelvora::store_guard::kCarryArgument) == 0) {
    return zelvora::store_guard::runCarry(argv[2], argv[3]);
  }
  armFromTheStart(argc, argv);
  Application app(argc, argv);
  zelvora::AppStartup::setUpApplication();

  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                               QStringLiteral("Quit after <ms> milliseconds."), QStringLiteral("ms"));
  parser.addOption(quitAfter);
  QCommandLineOption quitOnFirstPaint(
      QStringLiteral("quit-on-first-paint"),
      QStringLiteral("Write the time of the first frame and quit once the start is complete."));
  parser.addOption(quitOnFirstPaint);
  QCommandLineOption checkModules(
      QStringLiteral("check-modules"),
      QStringLiteral("After the first frame, load each feature module, report and quit."));
  parser.addOption(checkModules);
  QCommandLineOption afterStoreCrash(QString::fromLatin1(zelvora::store_guard::kAfterCrashOption),
                                     QString(), QStringLiteral("crashes"));
  afterStoreCrash.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOption(afterStoreCrash);
  QCommandLineOption storeCrashed(QString::fromLatin1(zelvora::store_guard::kCrashedOption));
  storeCrashed.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOption(storeCrashed);
  parser.process(app);

  std::optional<int> closeAfterMs;
  if (parser.isSet(quitAfter)) closeAfterMs = parser.value(quitAfter).toInt();
  if (parser.isSet(storeCrashed)) {
    // Crashed again soon after a restart: said plainly, the database left to the next start's
    // check.
    zelvora::AppStartup::showStartupFailure(
        QStringLiteral("Zelvora s'est arrêté de façon inattendue. Relancez l'application : sa base "
                       "de données sera vérifiée au démarrage."),
        closeAfterMs);
    return 1;
  }

  // A second start on the same data folder brings the running program forward and ends; where
  // that program does not answer, or the folder cannot be guarded, it ends with a message, never
  // opening the store.
  zelvora::SingleStart single;
  const std::filesystem::path dataDir = zelvora::AppStartup::dataFolderPath();
  const zelvora::SingleStart::Claim claim = single.claim(dataDir);
  if (claim == zelvora::SingleStart::Claim::kBroughtForward) return 0;
  if (claim != zelvora::SingleStart::Claim::kThisOne) {
    const QString text = claimRefusal(claim, dataDir, single.refused());
    // A message box only where someone can close it: without a screen it would wait for ever.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
      zelvora::logError(text.toStdString());
    } else {
      zelvora::AppStartup::showStartupFailure(text, closeAfterMs);
    }
    return 1;
  }

  zelvora::StartSequence::Options options;
  options.closeAfterMs = closeAfterMs;
  options.program = QCoreApplication::applicationFilePath();
  options.arguments = QCoreApplication::arguments().mid(1);

  zelvora::FirstPaintTime firstPaint;
  zelvora::StartSequence start(options);
  app.start = &start;
  // Installed after the start's filter, so asked first: its time is written before the work
  // that follows the first frame.
  if (parser.isSet(quitOnFirstPaint)) app.installEventFilter(&firstPaint);
  if (!start.showFirstPage()) return 1;

  if (parser.isSet(quitOnFirstPaint)) {
    start.whenReady(
        [] { QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection); });
  }
  zelvora::ModuleCheck moduleCheck;
  if (parser.isSet(checkModules)) start.whenReady([&moduleCheck] { moduleCheck.start(); });
  if (parser.isSet(quitAfter)) {
    QTimer::singleShot(parser.value(quitAfter).toInt(), &app, &QApplication::quit);
  }
  const int status = QApplication::exec();
  app.start = nullptr;
  if (start.failed()) return 1;
  if (status == 0) start.closeCleanly();
  return status;
}
