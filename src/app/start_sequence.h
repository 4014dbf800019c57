#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/clean_close.h"

class QEvent;

namespace zelvora {

class MainWindow;

// The application's start. Before the first frame only what it shows: with no signed-in user
// the sign-in page, from the preferences alone; with one, the database, the session and the
// home page. The rest (the database and the session without a signed-in user, the feature
// pages, the remaining faces, the features' hooks) comes after the first frame, from a
// zero-time timer. Until then no input reaches a page: it is held back and dropped.
class StartSequence : public QObject {
 public:
  struct Options {
    std::optional<int> closeAfterMs;  // failure messages close themselves (--quit-after)
    QString program;                  // this program, for the store check and a restart
    QStringList arguments;            // its arguments, without the program
  };
  explicit StartSequence(Options options);
  ~StartSequence() override;

  // Runs the steps up to the shown window; false when the start failed (told already).
  bool showFirstPage();
  // Run once the start is complete: input reaches the pages from then on.
  void whenReady(std::function<void()> fn);
  bool isReady() const { return ready_; }
  // An error of the database after the start: told, the application ends with status 1, and
  // the next start checks the database first (only that check can refuse it).
  void storeFailed(const std::exception& error);
  bool failed() const { return failed_; }
  // The application ends normally: the database, when this start opened it, is recorded beside
  // its file as this process leaves it, for the next start (store_guard::recordCleanClose).
  void closeCleanly();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Walks the database's pages in a thread of its own, unless the last start was unfinished
  // (then openStore checks it whole in a child) or the file is as the last clean close left it.
  void startWalk();
  // Opens the database, reads the session and works out the start page; false once the
  // failure is told.
  bool openStore();
  // After a repair in this start: proves it (every record of what was repaired decodes), or
  // throws CheckFailed, the database closed, so that the start offers the fresh start.
  void proveRepair(const std::filesystem::path& file);
  void afterFirstFrame();
  void becomeReady();
  // Ends the start's work for a failure: the restart disarmed, the window hidden.
  void stopFor(const std::exception& error);
  // Tells why the database could not be opened; after a failed check, offers to set it aside.
  void tellFailure(const std::exception& error);

  Options options_;
  std::filesystem::path dataDir_;
  bool signedIn_ = false;
  bool shown_ = false;  // showFirstPage has returned its window
  bool firstFrame_ = false;
  bool ready_ = false;
  bool failed_ = false;
  bool unfinished_ = false;  // the last start left its mark
  std::future<store_guard::LastClose> walk_;
  // A read left a record out: the start's mark stays for the next start.
  std::shared_ptr<bool> recordsLeftOut_ = std::make_shared<bool>(false);
  std::string startPage_;
  std::unique_ptr<MainWindow> window_;
  std::vector<std::function<void()>> whenReady_;
};

}  // namespace zelvora
