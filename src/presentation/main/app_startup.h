#pragma once

#include <QString>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/private_files.h"

class QSettings;

namespace zelvora {

// Start-up steps, in the order main runs them. Each registers what it opens
// in the service locator unless an instance is registered already.
class AppStartup {
 public:
  // Application and organisation names, INI settings in the config dir and the toolkit's
  // own texts and values (dates, times, sizes) in French (before the first window).
  static void setUpApplication();
  // The preferences store: the INI file in the application's config directory.
  static std::shared_ptr<QSettings> openPreferences();
  // Whether the preferences name a signed-in user (the store is not read).
  static bool hasSignedInUser();
  // The local database in the application-support directory; writes "dir.current <path>".
  // A stored record that does not read is left out of every page; the first one left out
  // is told once (tellRecordsLeftOut), after `onRecordLeftOut`.
  static void openLocalDatabase(std::function<void()> onRecordLeftOut = {});
  // Has the registered database tell the person, once, calmly, that a stored record that
  // does not read was left out; `also` is called first, each time a record is first left out.
  // Once too, that a change not yet sent could not be read.
  static void tellRecordsLeftOut(std::function<void()> also = {});
  static constexpr const char* kRecordLeftOutText =
      "Un enregistrement de cet appareil est illisible : il a été laissé de côté. "
      "Les autres données s'affichent normalement.";
  // Tells, once, that a repair kept `records` records aside (the text of one record left out,
  // with the count), and whether changes not yet sent may be among them.
  static void tellKeptAside(std::size_t records, bool unsentAmong);
  static constexpr const char* kChangeLeftOutText =
      "Une modification de cet appareil pas encore envoyée est illisible : elle a été mise de "
      "côté et ne sera pas envoyée. Les autres données s'affichent normalement.";

  // preference ids and the support contact record.
  static void initNecessaireData();
  // Whether the preferences name a signed-in account or current structure that the opened
  // database does not give back.
  static bool sessionRecordsMissing();
  // The start page; writes the session's text forms and "initialRoute <route>".
  static std::string initialRoute();
  // Phones: the notification channel when notifications are allowed, else
  // the question for the permission (no channel in this run).
  static void initLocalNotifications();

  // The data folder, and the folder that holds it, made where missing and private
  // (PrivateFolder), checked again: empty, with why in the user's words in `refusal`, when a
  // folder is not the user's alone (left as it is). Once the single start holds the folder
  // (data_folder), its path through that descriptor.
  static std::filesystem::path applicationSupportDirectory(QString* refusal = nullptr);
  // Why the data folder `folder` (PrivateFolder's refusal) cannot be used, in the user's words.
  static QString folderRefusalText(PrivateFolder::State state, const std::filesystem::path& folder,
                                   int error = 0);
  // That `file`, one of the program's names in the data folder, is not its file and is not opened.
  static QString notItsFileText(const std::filesystem::path& file);
  // That /proc, through which the data folder is used, is missing or not the system's.
  static QString noProcText();
  // Where the data folder is, nothing made nor checked (SingleStart::claim does both).
  static std::filesystem::path dataFolderPath();

  // Why the local database in `dir` could not be opened, in the user's words: the folder and
  // the cause (a read-only folder, a full disk).
  static QString databaseFailureText(const std::filesystem::path& dir, const std::exception& error);
  // That the data folder `dir` is read-only; that its disk is full.
  static QString readOnlyFolderText(const std::filesystem::path& dir);
  static QString diskFullText(const std::filesystem::path& dir);
  // Writes out the start-up failure and shows it until the user closes it, or for
  // `closeAfterMs` when given. With `freshStartOffer` (what it means for the data), the message
  // also offers to keep the database aside and start afresh; true when the person chose that.
  static bool showStartupFailure(const QString& text, std::optional<int> closeAfterMs = {},
                                 const std::optional<QString>& freshStartOffer = std::nullopt);
};

}  // namespace zelvora
