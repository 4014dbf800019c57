/*
 * Carries out the steps of the application's start: names and language, preferences, data folder,
 * local database, then the saved session and the first route. The order matters: the names come
 * first because the preferences file and the data folder are derived from them, and the database
 * is opened before initNecessaireData() reads the stored structure and user from it. The steps
 * share one QSettings object through the service locator, and the folder held by the single start
 * through data_folder. Steps that can stop the start have a French text, which
 * showStartupFailure() can display.
 */
#include "presentation/main/app_startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QAbstractButton>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <utility>

#include "core/config/http_clients.h"
#include "core/data_folder.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/private_files.h"
#include "core/service_locator.h"
#include "core/translation_store.h"
#include "domain/models/contact_us_config.h"
#include "domain/providers/default_contact_us.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/services/local_store_services.h"
#include "infrastructure/dal/services/login_services.h"
#include "infrastructure/navigation/routes.h"
#include "infrastructure/session/session_state_view.h"
#include "platform/notifications/local_notifications.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/french_file_dialogs.h"
#include "presentation/core/toast_error_toaster.h"
#include "presentation/main/index_build_progress.h"
#include "presentation/main/permanent_controllers.h"

namespace zelvora {
namespace {

}  // namespace

// Needs the application object to exist, since the file dialogs are installed on it, and must run
// before openPreferences() and dataFolderPath(). A QSettings made without arguments takes its file
// from the two names and the default format set here; called later, this would leave the
// preferences in another file.
void AppStartup::setUpApplication() {
  QCoreApplication::setOrganizationName(QStringLiteral("Zelvora"));
  QCoreApplication::setApplicationName(QStringLiteral("Zelvora"));
  QSettings::setDefaultFormat(QSettings::IniFormat);
  // The toolkit's own values (dates, times, sizes) in French too, whatever the system's
  // language; the file dialogs', which follow the system's locale, are written again.
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  installFrenchFileDialogs(QCoreApplication::instance());
  installToolkitTranslations();
}

bool AppStartup::hasSignedInUser() {
  // A missing or non-numeric value reads as 0, which means nobody is signed in. Only the
  // preferences are read, so the database need not be open.
  return openPreferences()->value(QStringLiteral("userAccountId"), 0).toLongLong() != 0;
}

// Gives every caller the same QSettings: the first call makes it and puts it in the locator, later
// calls find it there.
std::shared_ptr<QSettings> AppStartup::openPreferences() {
  ServiceLocator& locator = ServiceLocator::instance();
  if (auto existing = locator.find<QSettings>()) return existing;
  auto preferences = std::make_shared<QSettings>();
  // The file is made before the first write: later writes keep its mode.
  const std::filesystem::path file = preferences->fileName().toStdString();
  // The folder is made before the file, and the file is not tried when the folder fails. A failure
  // is only logged: the preferences are still returned and used.
  if (!makePrivateDirectory(file.parent_path()) || !makePrivateFile(file)) {
    logError("The preferences folder could not be made private");
  }
  return locator.put(std::move(preferences));
}

std::filesystem::path AppStartup::dataFolderPath() {
  // Only computes the path; nothing is created. On Linux it ends in the organisation's and the
  // application's names, here Zelvora/Zelvora, the two levels that applicationSupportDirectory()
  // asks to have private.
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
}

// Returns the folder to open the database in, or an empty path when it is refused. The reason is
// then written to refusal if the caller passed one; otherwise it is only logged.
std::filesystem::path AppStartup::applicationSupportDirectory(QString* refusal) {
  const std::filesystem::path dir = dataFolderPath();
  // The organisation's folder and the application's, readable by the user alone; nothing is made
  // or changed in one that another user can write (SingleStart refuses it).
  PrivateFolder folder = PrivateFolder::open(dir, 2);
  if (folder.state() != PrivateFolder::State::kOpen) {
    logError("The data folder could not be made private: " + folder.folder().string());
    if (refusal) *refusal = folderRefusalText(folder.state(), folder.folder(), folder.error());
    return {};
  }
  // Without a folder held by the single start there is nothing to compare with, so the plain path
  // is used.
  if (!data_folder::held()) return dir;
  // The folder the single start checked and locked, through its descriptor: one put in its place
  // since is never used, and a /proc that does not reach it never either.
  struct stat held {};
  struct stat now {};
  // release() hands the descriptor over, so it is closed here once compared. Device and inode
  // together identify a folder whatever its path, so a folder swapped in under the same name is
  // noticed. A failed fstat counts as different, and the && keeps the unfilled structures from
  // being compared.
  const int fd = folder.release();
  const bool same = ::fstat(fd, &now) == 0 && ::fstat(data_folder::descriptor(), &held) == 0 &&
                    now.st_dev == held.st_dev && now.st_ino == held.st_ino;
  ::close(fd);
  // A difference does not stop the start: the path returned below leads to the held folder, not to
  // the new one.
  if (!same) logError("The data folder was replaced during the start: the one checked is used");
  if (!data_folder::reaches(data_folder::descriptor())) {
    logError("/proc does not reach the data folder: it cannot be used");
    if (refusal) *refusal = noProcText();
    return {};
  }
  return data_folder::access();
}

// Turns the state of a folder that could not be opened into the text for the user. error is the
// errno value and only matters for kFailed.
QString AppStartup::folderRefusalText(PrivateFolder::State state, const std::filesystem::path& folder,
                                      int error) {
  const QString named = QString::fromStdString(folder.string());
  switch (state) {
    case PrivateFolder::State::kNotTheUsers:
      return QStringLiteral("Zelvora ne peut pas démarrer : le dossier « %1 » appartient à un autre "
                            "utilisateur. Choisissez un autre dossier des données (variable "
                            "XDG_DATA_HOME), puis relancez l'application.")
          .arg(named);
    case PrivateFolder::State::kOpenToOthers:
      return QStringLiteral("Zelvora ne peut pas démarrer : d'autres utilisateurs peuvent écrire "
                            "dans le dossier « %1 ». Réservez-le à votre compte (chmod 700) ou "
                            "choisissez un autre dossier des données (variable XDG_DATA_HOME), "
                            "puis relancez l'application.")
          .arg(named);
    case PrivateFolder::State::kReadOnly:
      return readOnlyFolderText(folder);
    case PrivateFolder::State::kFailed:
      // A full disk and an exhausted quota both end up here as a failed creation, and both get the
      // disk-full text rather than the advice to check the folder.
      if (error == ENOSPC || error == EDQUOT) return diskFullText(folder);
      return QStringLiteral("Zelvora ne peut pas démarrer : le dossier « %1 » ne peut être ni créé "
                            "ni ouvert. Vérifiez-le ou choisissez un autre dossier des données "
                            "(variable XDG_DATA_HOME), puis relancez l'application.")
          .arg(named);
    // An open folder has no refusal, so the result is an empty string. With no default case, the
    // compiler can warn about a state added later.
    case PrivateFolder::State::kOpen:
      break;
  }
  return QString();
}

QString AppStartup::notItsFileText(const std::filesystem::path& file) {
  return QStringLiteral("Zelvora ne peut pas démarrer : « %1 » n'est pas un fichier de Zelvora (un "
                        "lien, un dossier ou le fichier d'un autre utilisateur) : il n'est pas "
                        "ouvert. Déplacez-le hors du dossier des données, puis relancez "
                        "l'application.")
      .arg(QString::fromStdString(file.string()));
}

QString AppStartup::noProcText() {
  return QStringLiteral("Zelvora ne peut pas démarrer : /proc est absent ou n'est pas celui du "
                        "système, et Zelvora en a besoin pour ouvrir son dossier des données. "
                        "Lancez-le là où /proc est monté, puis relancez l'application.");
}

void AppStartup::openLocalDatabase(std::function<void()> onRecordLeftOut) {
  // Through the folder the single start holds, never its path again.
  const std::filesystem::path dir =
      data_folder::held() ? data_folder::access() : applicationSupportDirectory();
  logLine("dir.current " + data_folder::shown(dir).string());
  // An existing file that gains an index builds it now, before the first window.
  IndexBuildProgress progress;
  LocalStoreServices::open(dir, progress.callback());
  tellRecordsLeftOut(std::move(onRecordLeftOut));
}

// Registers what happens when the store leaves out a record or a change. also runs at every record
// left out, while each of the two toasts is shown once at most per registration.
void AppStartup::tellRecordsLeftOut(std::function<void()> also) {
  // Told from inside a read, maybe while a list paints: shown once the loop turns.
  const auto toastOnce = [](const char* text) {
    // The flag is on the heap because a std::function may be copied, and all copies must share it.
    // Each toastOnce() call makes its own flag, so a record toast does not silence the change
    // toast. text stays a bare pointer, so it must point to characters that outlive the callback.
    return [told = std::make_shared<bool>(false), text] {
      // exchange() returns the old value: false the first time, which lets the toast through, then
      // true, which ends every later call here.
      if (std::exchange(*told, true)) return;
      QTimer::singleShot(0, QCoreApplication::instance(), [text] {
        CustomToast::warningToast(QString(), nullptr, QString::fromUtf8(text));
      });
    };
  };
  LocalStoreServices::onRecordLeftOut(
      [also = std::move(also), toast = toastOnce(kRecordLeftOutText)] {
        if (also) also();
        toast();
      });
  LocalStoreServices::onChangeLeftOut(toastOnce(kChangeLeftOutText));
}

// Reports the outcome of a repair once per call, with no flag to limit repeats. Zero records says
// nothing; 1 uses the fixed singular text; 3 gives "3 enregistrements de cet appareil...". The
// sentence about unsent changes is added to either form.
void AppStartup::tellKeptAside(std::size_t records, bool unsentAmong) {
  if (records == 0) return;
  logError("The repair kept " + std::to_string(records) + " record(s) aside" +
           (unsentAmong ? ": changes not yet sent may be among them" : ""));
  QString text = records == 1
                     ? QString::fromUtf8(kRecordLeftOutText)
                     : QStringLiteral("%1 enregistrements de cet appareil sont illisibles : ils "
                                      "ont été laissés de côté. Les autres données s'affichent "
                                      "normalement.")
                           .arg(records);
  if (unsentAmong) {
    text += QStringLiteral(" Des modifications pas encore envoyées peuvent en faire partie : "
                           "elles ne seront pas envoyées.");
  }
  // Delayed until the event loop turns, so this can be called before the loop runs. The text is
  // captured by value because the local is gone by then.
  QTimer::singleShot(0, QCoreApplication::instance(),
                     [text] { CustomToast::warningToast(QString(), nullptr, text); });
}

// Rebuilds the session from the two saved ids and registers the services the pages rely on. The
// database must be open, since the structure and the user are read from it. Both HTTP interceptors
// are installed before the controllers and services below are made.
void AppStartup::initNecessaireData() {
  HttpClients::installMainInterceptor(AppLoadingOverlay::instance(),
                                      std::make_shared<ToastErrorToaster>(),
                                      [](const std::string& text) { return tr(text); });
  HttpClients::installQuietInterceptor();

  ServiceLocator& locator = ServiceLocator::instance();
  auto prefs = openPreferences();
  const auto session = SessionState::shared();
  // An id that was never saved reads as 0 and is looked up like any other.
  const std::int64_t structureId = prefs->value(QStringLiteral("currentStructureId"), 0).toLongLong();
  const std::int64_t userId = prefs->value(QStringLiteral("userAccountId"), 0).toLongLong();
  session->updateSessionStructureInfo(LocalStoreServices::storedStructure(structureId));
  session->updateUsersSessionInfo(LocalStoreServices::storedUser(userId));
  // What is already registered is kept here and below, so an earlier registration is not replaced.
  if (!locator.find<SessionView>()) locator.put<SessionView>(std::make_shared<SessionStateView>(session));
  if (!locator.find<ContactUsConfig>()) {
    locator.put(std::make_shared<ContactUsConfig>(defaultContactUs()));
  }
  // Comes after the session is filled, since the structure's id decides it: without a current
  // structure the permanent controllers are not registered here.
  if (session->currentStructure->id) registerPermanentControllers();
  if (!locator.isRegistered<LoginServices>()) locator.put(std::make_shared<LoginServices>());
}

// Tells whether the preferences name a user or structure that the local database does not hold.
// With userAccountId 7 and no user 7 stored it is true; with both ids at 0 it is false, as nothing
// is expected then.
bool AppStartup::sessionRecordsMissing() {
  const auto prefs = openPreferences();
  const std::int64_t user = prefs->value(QStringLiteral("userAccountId"), 0).toLongLong();
  const std::int64_t structure = prefs->value(QStringLiteral("currentStructureId"), 0).toLongLong();
  return (user != 0 && !LocalStoreServices::findUser(user)) ||
         (structure != 0 && !LocalStoreServices::storedStructure(structure).id);
}

std::string AppStartup::initialRoute() {
  // Writes the session's text forms, which never carry the password or tokens.
  const std::string route = Routes::initialRoute();
  logLine("initialRoute " + route);
  return route;
}

void AppStartup::initLocalNotifications() {
  if (!Platform::isPhone()) return;
  LocalNotifications& notifications = LocalNotifications::current();
  // Without the permission this call only asks for it. The channel is created by a call that finds
  // the permission already granted.
  if (!notifications.isNotificationAllowed()) {
    notifications.requestPermission();
    return;
  }
  notifications.createChannel(NotificationChannel{.key = "basic_channel_6663",
                                                  .name = "Zelvora",
                                                  .description = "Notification liee a la structure",
                                                  .groupKey = "basic_channel_6663_group",
                                                  .groupName = "Zelvora"});
}

// Picks the text from the kind of database error: read-only first, then disk full, then a general
// text that names the folder.
QString AppStartup::databaseFailureText(const std::filesystem::path& dir,
                                       const std::exception& error) {
  if (LocalStoreServices::isReadOnly(error)) return readOnlyFolderText(dir);
  if (LocalStoreServices::isDiskFull(error)) return diskFullText(dir);
  return QStringLiteral("Zelvora ne peut pas démarrer : la base de données du dossier « %1 » ne "
                        "peut pas être ouverte.")
      .arg(QString::fromStdString(data_folder::shown(dir).string()));
}

// dir may be the path through the held descriptor, which would mean nothing to the user, so
// data_folder::shown() is applied before it goes into the text. The disk-full text does the same.
QString AppStartup::readOnlyFolderText(const std::filesystem::path& dir) {
  return QStringLiteral("Zelvora ne peut pas démarrer : le dossier des données « %1 » est en "
                        "lecture seule.")
      .arg(QString::fromStdString(data_folder::shown(dir).string()));
}

QString AppStartup::diskFullText(const std::filesystem::path& dir) {
  return QStringLiteral("Zelvora ne peut pas démarrer : le disque du dossier des données « %1 » "
                        "n'a plus d'espace libre.")
      .arg(QString::fromStdString(data_folder::shown(dir).string()));
}

// Logs the failure, shows it and waits for the answer. The result is true only when the user
// clicks the fresh-start button, which exists only if freshStartOffer is given.
bool AppStartup::showStartupFailure(const QString& text, std::optional<int> closeAfterMs,
                                    const std::optional<QString>& freshStartOffer) {
  logError(text.toStdString());
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Zelvora"), text, QMessageBox::Ok);
  QAbstractButton* fresh = nullptr;
  if (freshStartOffer) {
    logLine(freshStartOffer->toStdString());
    box.setInformativeText(*freshStartOffer);
    fresh = box.addButton(QStringLiteral("Mettre de côté et repartir"), QMessageBox::AcceptRole);
    // Adding the second button must not change what Enter does: OK stays the default, so setting
    // the data aside takes a deliberate choice.
    box.setDefaultButton(QMessageBox::Ok);
  }
  // Set before exec(), which blocks but runs the event loop that fires the timer. The box is the
  // timer's context, so a box already closed and destroyed is never touched. Closing this way does
  // not count as accepting the fresh start.
  if (closeAfterMs) QTimer::singleShot(*closeAfterMs, &box, [&box] { box.done(QMessageBox::Ok); });
  box.exec();
  // The null test is needed because clickedButton() is null too when no button was clicked:
  // without it, two nulls would compare equal and return true with no offer made.
  return fresh != nullptr && box.clickedButton() == fresh;
}

}  // namespace zelvora
