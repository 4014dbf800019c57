#include "app/store_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <array>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>
#include <system_error>
#include <vector>

#include "core/log.h"
#include "domain/store/local_database.h"
#include "platform/objectdb/disk_error.h"
#include "platform/objectdb/object_db.h"

extern char** environ;

namespace zelvora::store_guard {
namespace {

constexpr std::array kCrashSignals{SIGSEGV, SIGBUS, SIGABRT, SIGFPE};

// Made before arming: the handler only calls what a signal handler may.
struct Restart {
  std::string mark;
  std::string program;
  std::vector<std::string> arguments;
  std::vector<char*> argv;
  std::array<struct sigaction, kCrashSignals.size()> previous{};
  bool armed = false;
};

Restart& restart() {
  static Restart r;
  return r;
}

void restartAfterCrash(int) {
  Restart& r = restart();
  const int fd = ::open(r.mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execv(r.program.c_str(), r.argv.data());
  _exit(1);
}

}  // namespace

constexpr int kDamaged = 1;
constexpr int kDiskFull = 2;
constexpr int kReadOnly = 3;

int runCheck(const char* file) {
  try {
    objectdb::ObjectDb::checkFile(file);
    logLine(std::string("Store check passed: ") + file);
    return 0;
  } catch (const std::exception& error) {
    logError(std::string("Store check failed: ") + error.what());
    if (dynamic_cast<const objectdb::DiskFullError*>(&error)) return kDiskFull;
    if (dynamic_cast<const objectdb::ReadOnlyError*>(&error)) return kReadOnly;
    return kDamaged;
  }
}

void checkInChild(const QString& program, const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  const std::string path = program.toStdString();
  const std::string fileName = file.string();
  std::vector<char*> argv{const_cast<char*>(path.c_str()), const_cast<char*>(kCheckArgument),
                          const_cast<char*>(fileName.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    throw objectdb::ObjectDbError("The database check could not be started");
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw objectdb::ObjectDbError("The database check was lost");
  }
  if (WIFSIGNALED(status)) {
    throw objectdb::ObjectDbError("The database check ended by signal " +
                                  std::to_string(WTERMSIG(status)) + ": " + fileName);
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : kDamaged;
  if (code == kDiskFull) throw objectdb::DiskFullError("The disk is full: checking " + fileName);
  if (code == kReadOnly) throw objectdb::ReadOnlyError("Checking " + fileName);
  if (code != 0) throw objectdb::ObjectDbError("The database failed its check: " + fileName);
}

std::filesystem::path startMark(const std::filesystem::path& directory) {
  return store::localDatabaseFile(directory).string() + "-starting";
}

bool lastStartUnfinished(const std::filesystem::path& directory) {
  std::error_code ec;
  return std::filesystem::exists(startMark(directory), ec);
}

void markStart(const std::filesystem::path& directory) {
  // A folder that cannot be written is told when the database is opened.
  const int fd = ::open(startMark(directory).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

void clearStartMark(const std::filesystem::path& directory) {
  std::error_code ec;
  std::filesystem::remove(startMark(directory), ec);
}

namespace {

QString crashCountPrefix() {
  return QStringLiteral("--%1=").arg(QLatin1String(kAfterCrashOption));
}

}  // namespace

int crashesBefore(const QStringList& arguments) {
  int crashes = 0;
  for (const QString& argument : arguments) {
    if (argument.startsWith(crashCountPrefix())) {
      crashes = argument.mid(crashCountPrefix().size()).toInt();
    }
  }
  return crashes;
}

QStringList withoutCrashCount(const QStringList& arguments) {
  QStringList kept;
  for (const QString& argument : arguments) {
    if (!argument.startsWith(crashCountPrefix())) kept << argument;
  }
  return kept;
}

void armRestartOnCrash(const QString& program, const QStringList& arguments,
                       const std::filesystem::path& directory) {
  Restart& r = restart();
  if (r.armed) return;
  r.mark = startMark(directory).string();
  r.program = program.toStdString();
  r.arguments.clear();
  r.arguments.push_back(r.program);
  for (const QString& argument : withoutCrashCount(arguments)) {
    r.arguments.push_back(argument.toStdString());
  }
  r.arguments.push_back((crashCountPrefix() + QString::number(crashesBefore(arguments) + 1))
                            .toStdString());
  r.argv.clear();
  for (std::string& argument : r.arguments) r.argv.push_back(argument.data());
  r.argv.push_back(nullptr);
  struct sigaction action {};
  action.sa_handler = restartAfterCrash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_NODEFER | SA_RESETHAND;
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    sigaction(kCrashSignals[i], &action, &r.previous[i]);
  }
  r.armed = true;
}

void disarmRestartOnCrash() {
  Restart& r = restart();
  if (!r.armed) return;
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    sigaction(kCrashSignals[i], &r.previous[i], nullptr);
  }
  r.armed = false;
}

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& directory) {
  const std::filesystem::path file = store::localDatabaseFile(directory);
  const std::string stamp =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
  std::filesystem::path aside = file.string() + ".damaged-" + stamp;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
    aside = file.string() + ".damaged-" + stamp + "-" + std::to_string(n);
  }
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    logError("The database could not be moved aside: " + ec.message());
    return std::nullopt;
  }
  // The lock file goes with it; a new one is made with the new file.
  std::filesystem::rename(file.string() + "-lock", aside.string() + "-lock", ec);
  logLine("The database was moved aside to " + aside.string());
  return aside;
}

}  // namespace zelvora::store_guard
