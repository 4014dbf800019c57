/*
 * Checks the local database, salvages its unsent changes, sets its file aside and restarts the
 * program after a crash. Work that may crash on a damaged file goes to a child process running the
 * same program: checkInChild and carryInChild spawn it, runCheck and runCarry are its side, and an
 * exit status or a small count file brings the result back. The crash handler works from one
 * static Restart, filled by armRestartOnCrash before the handler is installed; markOnCrash and
 * startMending later add the marks it leaves. Those marks are empty files beside the database,
 * whose mere existence tells the next start what happened.
 */
#include "app/store_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/crash_stack.h"
#include "core/data_folder.h"
#include "core/log.h"
#include "domain/providers/collections.h"
#include "domain/store/local_database.h"
#include "domain/store/pending_change.h"
#include "platform/objectdb/disk_error.h"
#include "platform/objectdb/file_check.h"
#include "platform/objectdb/object_db.h"

// Handed to posix_spawn, so a child runs with this process's environment.
extern char** environ;

namespace zelvora::store_guard {
namespace {

// What a fault of the process itself ends it by (a trap and a refused system call among them).
constexpr std::array kCrashSignals{SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

// Separates a check that crashed on the file from one that was stopped: SIGSEGV makes checkInChild
// throw CheckFailed, SIGKILL or SIGTERM CheckInterrupted.
bool isCrashSignal(int signal) {
  for (const int s : kCrashSignals) {
    if (s == signal) return true;
  }
  return false;
}

// The monotonic clock does not jump when the system time is set, and clock_gettime may be called
// from a signal handler, where restartAfterCrash needs it.
std::int64_t monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec;
}

// Made before arming: the handler only calls what a signal handler may.
struct Restart {
  // The start's mark, once the data folder is known; `marks` is set after it is written.
  std::array<char, 4096> mark{};
  // Of the type a signal handler may read: the handler opens `mark` only when this is set, so it
  // must stay 0 while the path is incomplete.
  volatile sig_atomic_t marks = 0;
  // The mend-crash mark, left while `mending` is set.
  std::array<char, 4096> mendMark{};
  volatile sig_atomic_t mending = 0;
  std::string program;
  std::vector<std::string> again;    // a restart: the arguments and the crash
  std::vector<std::string> stopped;  // a crash soon after a restart: the message alone
  // Points into the strings of `again`, as stoppedArgv does into `stopped`: changing either list
  // after argvOf leaves dangling pointers for the handler.
  std::vector<char*> againArgv;
  std::vector<char*> stoppedArgv;
  bool followsCrash = false;
  std::int64_t armedAt = 0;
  // The actions in place before arming, in the order of kCrashSignals; disarmRestartOnCrash puts
  // them back by the same index.
  std::array<struct sigaction, kCrashSignals.size()> previous{};
  bool armed = false;
};

// Built at the first call. armRestartOnCrash makes that call before it installs the handler, so
// the handler finds the object ready and does not construct it.
Restart& restart() {
  static Restart r;
  return r;
}

// Leaves the marks first, since a successful execv does not return, then replaces the crashed
// process by a new run of the program under the same process id.
void restartAfterCrash(int) {
  Restart& r = restart();
  if (r.marks) {
    // Without O_EXCL, a mark already there is simply opened again; O_NOFOLLOW refuses a symbolic
    // link in its place.
    const int fd = ::open(r.mark.data(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  if (r.mending) {
    const int fd = ::open(r.mendMark.data(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  // The signal mask survives execv: without this, signals blocked in the crashing thread would
  // stay blocked in the new program.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // For a start that followed a crash, armed at second 1000: a crash at 1059 is 59 seconds later
  // and takes stoppedArgv, one at 1060 takes againArgv. A start that followed no crash takes
  // againArgv whatever the time.
  const bool soon = r.followsCrash && monotonicSeconds() - r.armedAt < kSoonAfterRestartSeconds;
  execv(r.program.c_str(), soon ? r.stoppedArgv.data() : r.againArgv.data());
  // Reached only when execv failed; _exit runs no destructors or exit handlers, which could fail
  // again in a crashed process.
  _exit(1);
}

// The pointers lead into the caller's strings, which must outlive the result and stay unchanged.
// The closing null is how execv and posix_spawn find the end of the list.
std::vector<char*> argvOf(std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return argv;
}

// A small window saying what the start waits for, shown once the wait has lasted half a second.
class WaitWindow {
 public:
  explicit WaitWindow(QString text) : text_(std::move(text)) { since_.start(); }

  void poll() {
    // A widget needs a QApplication; in a process with none, or only a QCoreApplication, the cast
    // gives null and the wait goes on without a window.
    if (!window_ && since_.elapsed() >= 500 && qobject_cast<QApplication*>(QCoreApplication::instance())) {
      window_ = std::make_unique<QLabel>(text_);
      window_->setWindowTitle(QStringLiteral("Zelvora"));
      window_->setAlignment(Qt::AlignCenter);
      window_->setMargin(24);
      window_->show();
    }
    // The caller blocks the event loop while it waits, so the label is painted only if events are
    // handled here. Other pending events of the application run too.
    if (window_) QCoreApplication::processEvents();
  }

 private:
  QString text_;
  QElapsedTimer since_;
  std::unique_ptr<QLabel> window_;
};

// Runs `arguments` and waits for it; its wait status. A path through the data folder's
// descriptor reaches it through this process's one.
int runChild(std::vector<std::string> arguments, const QString& waiting) {
  for (std::string& argument : arguments) argument = data_folder::forChild(argument).string();
  std::vector<char*> argv = argvOf(arguments);
  pid_t pid = 0;
  // posix_spawn returns the error itself, and does not search PATH: the first argument has to be a
  // path to the program.
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    throw objectdb::ObjectDbError("The database check could not be started");
  }
  WaitWindow window(waiting);
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the child runs, which leaves time to poll the window; with the 10 ms
    // sleep, the child's end is noticed soon after it happens.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    // An interrupted wait is tried again; any other error means that the status can no longer be
    // had, so waiting on would not end.
    if (done < 0 && errno != EINTR) throw objectdb::ObjectDbError("The database check was lost");
    window.poll();
    QThread::msleep(10);
  }
}

}  // namespace

// The exit statuses by which runCheck, in the child, answers checkInChild, in the parent. 0 means
// passed; each other value needs its own branch there, or it counts as a failed check.
constexpr int kDamaged = 1;
constexpr int kDiskFull = 2;
constexpr int kReadOnly = 3;
constexpr int kRecordsLeftOut = 4;
constexpr int kRebuild = 5;

namespace {

// {"a", "b"} gives "a, b"; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

}  // namespace

int runCheck(const char* file, bool atStart) {
  // Declared outside the try block so that the handler for RecordDecodeError still sees what was
  // collected before the throw.
  std::vector<std::string> rebuild;
  try {
    objectdb::ObjectDb::checkStore(file, store::localDatabaseSchemas(), &rebuild);
    if (!rebuild.empty()) {
      logError("Store check: damaged, to rebuild from the records: " + joined(rebuild));
      // Only the start's check is followed by an open that rebuilds; a check asked for by hand
      // reports the same finding as damage.
      return atStart ? kRebuild : kDamaged;
    }
    logLine("Store check passed: " + data_folder::shown(file).string());
    return 0;
  } catch (const objectdb::RecordDecodeError& error) {
    logError(std::string("Store check: ") + error.what());
    if (!atStart) return kDamaged;
    // When both were found, kRebuild wins: it alone makes the parent walk the pages, which the
    // rebuild depends on, while undecodable records are left out on reading anyway.
    return rebuild.empty() ? kRecordsLeftOut : kRebuild;
  } catch (const std::exception& error) {
    logError(std::string("Store check failed: ") + error.what());
    if (dynamic_cast<const objectdb::DiskFullError*>(&error)) return kDiskFull;
    if (dynamic_cast<const objectdb::ReadOnlyError*>(&error)) return kReadOnly;
    return kDamaged;
  }
}

// Turns a failed walk into CheckFailed, the type that lets a start refuse the file. A full disk or
// an unreadable file says nothing about damage, so those two errors are caught first and pass on
// with their own type.
std::vector<std::string> walkPages(const std::filesystem::path& file) {
  try {
    return objectdb::ObjectDb::checkFile(file);
  } catch (const objectdb::ReadOnlyError&) {
    throw;
  } catch (const objectdb::DiskFullError&) {
    throw;
  } catch (const objectdb::ObjectDbError& error) {
    logError(std::string("Store check failed: ") + error.what());
    throw CheckFailed(std::string("The database failed its check: ") + error.what());
  }
}

void checkInChild(const QString& program, const std::filesystem::path& file) {
  std::error_code ec;
  // With no file yet, as at a first start, there is nothing to check and no child is spawned.
  if (!std::filesystem::exists(file, ec)) return;
  const std::string fileName = file.string();
  const int status = runChild({program.toStdString(), kCheckArgument, fileName, kAtStartArgument},
                              QStringLiteral("Vérification de la base de données…"));
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    if (!isCrashSignal(signal)) {
      throw CheckInterrupted("The database check was interrupted by signal " +
                             std::to_string(signal) + ": " + fileName);
    }
    throw CheckFailed("The database check ended by signal " + std::to_string(signal) + ": " +
                      fileName);
  }
  // Signals were handled above, so this is normally the child's own exit status; anything else
  // counts as damage.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : kDamaged;
  // Conditions of the disk and not of the file: thrown under their own types so that they are not
  // taken for a failed check.
  if (code == kDiskFull) throw objectdb::DiskFullError("The disk is full: checking " + fileName);
  if (code == kReadOnly) throw objectdb::ReadOnlyError("Checking " + fileName);
  if (code == kRecordsLeftOut) {
    // Its pages are whole: each record that does not decode is left out where it is read.
    logLine(
        "The database passed its check, with records that do not decode or entries that do not "
        "match them: " +
        fileName);
    return;
  }
  // What the child found is lost with its process, so the walk is repeated in the one that will
  // open the file. It can still throw CheckFailed, and then the line below is not logged.
  if (code == kRebuild) {
    // Its records are whole; what the walk here finds damaged of the rest, the open rebuilds.
    walkPages(file);
    logLine("The database passed its check, with parts to repair from its records: " + fileName);
    return;
  }
  if (code != 0) throw CheckFailed("The database failed its check: " + fileName);
  logLine("The database passed its check: " + fileName);
}

namespace {

constexpr char kCountFile[] = "carried";

// The count file, written whole then renamed: a child that dies meanwhile leaves the one before.
void writeCount(const std::filesystem::path& folder, const Carried& count) {
  // The file holds one line, pending, carried and unproven: "12 9 0" is twelve changes, nine of
  // them carried, from a proven count. carryInChild reads the fields in this order.
  const std::filesystem::path part = folder / (std::string(kCountFile) + ".part");
  {
    std::ofstream out(part);
    out << count.pending << ' ' << count.carried << ' ' << int(count.unproven) << '\n';
    // Flushing here brings out a write error, such as a full disk, before the rename could put a
    // truncated count in place of a good one.
    if (!out.flush()) throw std::runtime_error("The count of pending changes could not be written");
  }
  std::filesystem::rename(part, folder / kCountFile);
}

// The refused store's copy, opened for its changes not yet sent. Where a layout fails its proof,
// the copy is opened with the collections whose layouts prove alone: no record is read through a
// description nothing proves, and the changes of the others stay in the file set aside.
std::unique_ptr<objectdb::ObjectDb> openCarrySource(const std::filesystem::path& folder) {
  // Only a CatalogueError leads to the narrower open below; any other error leaves this function
  // and makes runCarry return 1.
  try {
    return store::openLocalDatabase(folder);
  } catch (const objectdb::CatalogueError& error) {
    logError(std::string("The pending changes are read from the collections whose layouts "
                         "prove: ") +
             error.what());
  }
  const std::filesystem::path file = store::localDatabaseFile(folder);
  objectdb::ObjectDb::Options options;
  options.directory = folder;
  options.name = file.stem().string();
  options.maxSizeMiB = 10240;
  return objectdb::ObjectDb::open(
      options, objectdb::ObjectDb::provenSchemas(file, store::localDatabaseSchemas()));
}

}  // namespace

int runCarry(const char* file, const char* folder) {
  namespace fs = std::filesystem;
  try {
    const fs::path out = folder;
    const fs::path source = out / "source";
    // Clears an earlier attempt, whose count or half-filled database could otherwise pass for this
    // one's.
    fs::remove_all(out);
    fs::create_directories(source);
    // The refused file is only read: the copy is what opening writes to.
    const fs::path copy = store::localDatabaseFile(source);
    fs::copy_file(file, copy);
    const std::string marksName(PendingChange::kClassName);
    // A proven count of 12 gives {12, 0, false}. With no proof, the stored marks that can be read
    // are counted instead: 7 of them give {7, 0, true}.
    const std::optional<std::size_t> proven = objectdb::ObjectDb::provenCount(copy, marksName);
    const Carried marks{proven ? *proven : objectdb::ObjectDb::storedCount(copy, marksName), 0,
                        !proven};
    // Written before any record is read: if the child dies later, the parent still learns how many
    // changes were pending.
    writeCount(out, marks);
    // A proven count of zero skips the rest, so no new database is made. An unproven zero goes on,
    // since the damaged table may hold marks that were not counted.
    if (marks.pending > 0 || marks.unproven) {
      // What the walk finds to rebuild or read afresh, the open does, before any record is read.
      try {
        // A failed walk is only logged: unlike at a start, the aim is to save what can still be
        // read from the copy.
        objectdb::ObjectDb::checkFile(copy);
      } catch (const std::exception& error) {
        logError(std::string("The pending changes are read from a damaged file: ") + error.what());
      }
      Carried count;
      {
        // The inner block closes both databases before the final count is written and the source
        // folder removed.
        auto from = openCarrySource(source);
        auto to = store::openLocalDatabase(out);
        const auto [pending, carried] = carryPendingChanges(*from, *to);
        count = {pending, carried, marks.unproven};
      }
      // Replaces the first count, for instance "12 0 0" by "12 9 0", once the new database has
      // been filled and closed.
      writeCount(out, count);
    }
    fs::remove_all(source);
    return 0;
  } catch (const std::exception& error) {
    logError(std::string("The pending changes could not be read: ") + error.what());
    return 1;
  }
}

std::optional<Carried> carryInChild(const QString& program, const std::filesystem::path& file,
                                    const std::filesystem::path& folder) {
  std::error_code ec;
  // Without this, a child that dies before its own clearing would leave an older count to be read
  // as its result.
  std::filesystem::remove_all(folder, ec);
  bool done = false;
  try {
    const int status =
        runChild({program.toStdString(), kCarryArgument, file.string(), folder.string()},
                 QStringLiteral("Lecture des modifications non envoyées…"));
    done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!done) logError("The pending changes of the database could not be read");
  } catch (const std::exception& error) {
    logError(error.what());
    return std::nullopt;
  }
  // A child that failed after counting the marks leaves their count, and nothing carried.
  Carried count;
  int unproven = 0;
  std::ifstream in(folder / kCountFile);
  // A missing or unreadable count, or an impossible one such as 5 pending and 7 carried, gives no
  // result at all, and the folder goes with it.
  if (!(in >> count.pending >> count.carried >> unproven) || count.carried > count.pending) {
    std::filesystem::remove_all(folder, ec);
    return std::nullopt;
  }
  count.unproven = unproven != 0;
  // The count can say "12 9 0" although the child failed afterwards, for instance while removing
  // its source copy. The twelve pending are still reported, but none as carried, and the new
  // database is deleted so that it cannot be taken for a complete one.
  if (!done) {
    count.carried = 0;
    std::filesystem::remove(store::localDatabaseFile(folder), ec);
  }
  return count;
}

// The suffix is appended to the database's file name, so the folder lies beside the database;
// startMark and mendCrashMark build their paths the same way.
std::filesystem::path carryFolder(const std::filesystem::path& directory) {
  return store::localDatabaseFile(directory).string() + "-carried";
}

std::filesystem::path startMark(const std::filesystem::path& directory) {
  return store::localDatabaseFile(directory).string() + "-starting";
}

bool lastStartUnfinished(const std::filesystem::path& directory) {
  std::error_code ec;
  return std::filesystem::exists(startMark(directory), ec);
}

// Leaves the same empty file as the crash handler would. A mark already there is kept, so calling
// this twice does no harm.
void markStart(const std::filesystem::path& directory) {
  // A folder that cannot be written is told when the database is opened.
  const int fd = ::open(startMark(directory).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

void clearStartMark(const std::filesystem::path& directory) {
  std::error_code ec;
  std::filesystem::remove(startMark(directory), ec);
}

namespace {

// Ends with "=", so that the option is recognised whatever number follows it.
QString crashCountPrefix() {
  return QStringLiteral("--%1=").arg(QLatin1String(kAfterCrashOption));
}

QString crashedOption() { return QStringLiteral("--%1").arg(QLatin1String(kCrashedOption)); }

}  // namespace

bool restartedAfterCrash(const QStringList& arguments) {
  for (const QString& argument : arguments) {
    if (argument.startsWith(crashCountPrefix())) return true;
  }
  return false;
}

// Keeps crash options from piling up over restarts: each new run gets at most the one its caller
// adds.
QStringList withoutCrashOptions(const QStringList& arguments) {
  QStringList kept;
  for (const QString& argument : arguments) {
    if (!argument.startsWith(crashCountPrefix()) && argument != crashedOption()) kept << argument;
  }
  return kept;
}

// Since the crash options are dropped, the new run does not count as following a crash, and a
// crash in it gets a full restart again.
void startAgain(const QString& program, const QStringList& arguments) {
  std::vector<std::string> all{program.toStdString()};
  for (const QString& argument : withoutCrashOptions(arguments)) {
    all.push_back(argument.toStdString());
  }
  std::vector<char*> argv = argvOf(all);
  execv(argv[0], argv.data());
  logError("The application could not be started again");
}

void armRestartOnCrash(const QString& program, const QStringList& arguments) {
  Restart& r = restart();
  // Arming twice would save this handler as the previous one, and rebuild the strings that the
  // installed handler's pointers lead into.
  if (r.armed) return;
  r.program = program.toStdString();
  r.again = {r.program};
  for (const QString& argument : withoutCrashOptions(arguments)) {
    r.again.push_back(argument.toStdString());
  }
  // Copied before the count is added, so each list ends with its own option: `again` with
  // --after-store-crash=1, `stopped` with --store-crashed.
  r.stopped = r.again;
  r.again.push_back((crashCountPrefix() + QStringLiteral("1")).toStdString());
  r.stopped.push_back(crashedOption().toStdString());
  // Only after the last push_back: a growing vector moves its strings, and the pointers taken
  // earlier would dangle.
  r.againArgv = argvOf(r.again);
  r.stoppedArgv = argvOf(r.stopped);
  // Asks the arguments as received; the lists above have already lost the option it looks for.
  r.followsCrash = restartedAfterCrash(arguments);
  r.armedAt = monotonicSeconds();
  // The handler's own stack: a crash from an overflowed stack still runs it.
  useCrashStack();
  struct sigaction action {};
  action.sa_handler = restartAfterCrash;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND restores the default action on entry and SA_NODEFER leaves the signal unblocked,
  // so the same fault inside the handler ends the process instead of looping. SA_ONSTACK selects
  // the separate stack.
  action.sa_flags = SA_NODEFER | SA_RESETHAND | SA_ONSTACK;
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    sigaction(kCrashSignals[i], &action, &r.previous[i]);
  }
  r.armed = true;
}

namespace {

// Has the crash handler leave the file `mark` while `on` is set.
void leaveOnCrash(const std::filesystem::path& mark, std::array<char, 4096>& name,
                  volatile sig_atomic_t& on) {
  const std::string path = mark.string();
  // The terminator needs a place too: of 4096 bytes, a path may take 4095. A longer one is
  // refused, as a cut name would put the mark elsewhere.
  if (path.size() >= name.size()) {
    logError("A mark has too long a name: " + path);
    return;
  }
  // Off while the name is rewritten, so that a crash in between does not open a half-copied path.
  on = 0;
  std::copy(path.begin(), path.end(), name.begin());
  name[path.size()] = '\0';
  on = 1;
}

}  // namespace

// Takes effect only while the handler is armed; unlike markStart, it writes nothing until a crash.
void markOnCrash(const std::filesystem::path& directory) {
  Restart& r = restart();
  leaveOnCrash(startMark(directory), r.mark, r.marks);
}

// The flags for the marks may stay set: with the previous actions restored, nothing reads them.
void disarmRestartOnCrash() {
  Restart& r = restart();
  if (!r.armed) return;
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    sigaction(kCrashSignals[i], &r.previous[i], nullptr);
  }
  r.armed = false;
}

std::filesystem::path mendCrashMark(const std::filesystem::path& directory) {
  return store::localDatabaseFile(directory).string() + "-mend-crashed";
}

bool mendCrashed(const std::filesystem::path& directory) {
  std::error_code ec;
  return std::filesystem::exists(mendCrashMark(directory), ec);
}

void startMending(const std::filesystem::path& directory) {
  Restart& r = restart();
  leaveOnCrash(mendCrashMark(directory), r.mendMark, r.mending);
}

// Clearing the flag is enough; the stored name is not used without it.
void endMending() { restart().mending = 0; }

bool openElsewhere(const std::filesystem::path& directory) {
  return objectdb::openElsewhere(store::localDatabaseFile(directory));
}

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& directory,
                                               bool* inUse) {
  const std::filesystem::path file = store::localDatabaseFile(directory);
  // Cleared first, so that true means the refusal below and not a failed rename.
  if (inUse) *inUse = false;
  if (openElsewhere(directory)) {
    logError("The database is open in another program: it is not moved aside");
    if (inUse) *inUse = true;
    return std::nullopt;
  }
  const std::string stamp =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
  std::filesystem::path aside = file.string() + ".damaged-" + stamp;
  std::error_code ec;
  // A rename would replace a file of that name, so a second move within the same second takes "-2"
  // after the stamp, a third "-3".
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
    aside = file.string() + ".damaged-" + stamp + "-" + std::to_string(n);
  }
  // The new name is in the same folder, so the data is not copied, and a failure leaves the
  // database where it was.
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    logError("The database could not be moved aside: " + ec.message());
    return std::nullopt;
  }
  // The lock file goes with it; a new one is made with the new file.
  std::filesystem::rename(file.string() + "-lock", aside.string() + "-lock", ec);
  // Only once the file has moved: after a failed move the mark stays, and mendCrashed still warns
  // of the same database. Errors here and for the lock file are ignored, the move itself being
  // done.
  std::filesystem::remove(mendCrashMark(directory), ec);
  logLine("The database was moved aside to " + aside.string());
  return aside;
}

}  // namespace zelvora::store_guard
