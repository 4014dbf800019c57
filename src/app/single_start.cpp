#include "app/single_start.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/clean_close.h"
#include "app/store_guard.h"
#include "core/data_folder.h"
#include "core/log.h"
#include "core/private_files.h"
#include "domain/store/local_database.h"
#include "infrastructure/dal/services/local_store_services.h"

namespace zelvora {
namespace {

using Clock = std::chrono::steady_clock;

// How long a start waits for the holder's answer, all tries together.
constexpr std::chrono::milliseconds kAnswerWait{2000};
// The holder's answer: it has been asked and comes forward.
constexpr char kAnswer = 'k';

// Whether the system's error says the disk has no room left.
bool full(int error) { return error == ENOSPC || error == EDQUOT; }

// A plain file of this user's that the user can open, writable by nobody else.
bool plainOwnFile(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & (S_IRUSR | S_IWUSR | S_IWGRP | S_IWOTH)) == (S_IRUSR | S_IWUSR);
}

// Whether a program holds the lock on the plain file that has the lock's name in `folder`.
bool heldByAProgram(int folder) {
  const int fd = ::openat(folder, SingleStart::kLockName,
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool held = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// The address of `name` in the folder open as `folder`: reached through the descriptor, so the
// folder checked is the one used, and the address is short whatever the folder's path.
socklen_t addressOf(int folder, const char* name, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const int length =
      std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%s", folder, name);
  return socklen_t(offsetof(sockaddr_un, sun_path) + std::size_t(length) + 1);
}

// Whether the process at the other end of `fd` is this user's.
bool sameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Asks the holder listening in `folder` to come forward: true once it has answered, by
// `deadline` at the latest. A name that is not a socket of this user's is not used.
bool askHolder(int folder, Clock::time_point deadline) {
  struct stat st {};
  if (::fstatat(folder, SingleStart::kSocketName, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) {
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  const socklen_t length = addressOf(folder, SingleStart::kSocketName, address);
  bool answered = false;
  // A full backlog (a holder that takes no requests) refuses at once rather than waiting.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && sameUser(fd)) {
    pollfd ready{fd, POLLIN, 0};
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      const int polled = ::poll(&ready, 1, int(left));
      if (polled < 0 && errno == EINTR) continue;
      char answer = 0;
      answered = polled > 0 && ::recv(fd, &answer, 1, 0) == 1 && answer == kAnswer;
      break;
    }
  }
  ::close(fd);
  return answered;
}

}  // namespace

SingleStart::~SingleStart() {
  if (listening_ >= 0) {
    // Still the holder: the socket is ours to take away.
    ::unlinkat(folder_, kSocketName, 0);
    ::close(listening_);
  }
  if (lock_ >= 0) ::close(lock_);
  if (folder_ >= 0) {
    if (data_folder::descriptor() == folder_) data_folder::hold(-1, {});
    ::close(folder_);
  }
}

SingleStart::Claim SingleStart::claim(const std::filesystem::path& dataDir) {
  // Every name in the folder is reached through /proc: without this process's own, nothing is
  // judged, made or opened.
  if (!data_folder::procIsOwn()) {
    refused_ = "/proc";
    logError("/proc is missing or is not this process's own: the data folder cannot be used");
    return Claim::kNoProc;
  }
  PrivateFolder folder = PrivateFolder::open(dataDir, 2);
  refused_ = folder.folder();
  switch (folder.state()) {
    case PrivateFolder::State::kOpen:
      break;
    case PrivateFolder::State::kNotTheUsers:
      logError("The folder " + refused_.string() + " is another user's: nothing in it is used");
      return Claim::kNotTheUsers;
    case PrivateFolder::State::kOpenToOthers:
      logError("The folder " + refused_.string() +
               " can be written by other users: nothing in it is used");
      return Claim::kOpenToOthers;
    case PrivateFolder::State::kReadOnly:
      logError("The data folder cannot be made: " + refused_.string() + " is read-only");
      return Claim::kReadOnly;
    case PrivateFolder::State::kFailed:
      logError("The data folder cannot be made or opened: " + refused_.string() + ": " +
               std::strerror(folder.error()));
      return full(folder.error()) ? Claim::kDiskFull : Claim::kNoFolder;
  }
  folder_ = folder.release();
  refused_ = dataDir / kLockName;
  const Clock::time_point deadline = Clock::now() + kAnswerWait;
  for (;;) {
    switch (takeLock()) {
      case Lock::kTaken: {
        if (const Claim settled = settleNames(dataDir); settled != Claim::kThisOne) {
          return settled;
        }
        if (!data_folder::hold(folder_, dataDir)) {
          refused_ = "/proc";
          logError("/proc does not reach the data folder: it cannot be used");
          return Claim::kNoProc;
        }
        if (const Claim stored = lockStore(dataDir, deadline); stored != Claim::kThisOne) {
          return stored;
        }
        refused_.clear();
        listen();
        return Claim::kThisOne;
      }
      case Lock::kFailed:
        logError("The data folder's " + std::string(kLockName) +
                 " can be neither made nor locked: " + std::strerror(failure_));
        if (failure_ == EROFS) return Claim::kReadOnly;
        return full(failure_) ? Claim::kDiskFull : Claim::kNoLock;
      case Lock::kWait:
        break;
    }
    // The holder may not listen yet, or be ending: asked again until the deadline.
    if (askHolder(folder_, deadline)) {
      logLine("Zelvora is already open on this data folder: its window is brought forward");
      return Claim::kBroughtForward;
    }
    if (Clock::now() >= deadline) break;
    QThread::msleep(20);
  }
  logError("Zelvora is already open on this data folder but does not answer: this start ends");
  return Claim::kNotAnswering;
}

SingleStart::Lock SingleStart::takeLock() {
  // The folder itself is what is locked: every start opens the same folder, whatever becomes of
  // the names in it, and the system drops the lock with the process.
  if (!folderLocked_) {
    if (::flock(folder_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK || errno == EINTR) return Lock::kWait;
      failure_ = errno;
      return Lock::kFailed;
    }
    folderLocked_ = true;
  }
  const Lock named = lockName();
  if (named == Lock::kWait) {
    // A program that holds the name alone is asked to come forward; the folder is not kept from it.
    ::flock(folder_, LOCK_UN);
    folderLocked_ = false;
  }
  return named;
}

SingleStart::Lock SingleStart::lockName() {
  struct stat st {};
  if (::fstatat(folder_, kLockName, &st, AT_SYMLINK_NOFOLLOW) == 0 && !plainOwnFile(st)) {
    // Held by a program: its holder is asked to come forward; it is never taken from under it.
    if (S_ISREG(st.st_mode) && heldByAProgram(folder_)) return Lock::kWait;
    if (!removeName(kLockName, st)) return Lock::kFailed;
    logLine("The data folder's " + std::string(kLockName) +
            " was not a plain file of this user's alone: it is made again");
  }
  // Never through a link; a FIFO is not waited on.
  lock_ = ::openat(folder_, kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                   0600);
  if (lock_ < 0 && errno == EACCES) {
    // The user's own file that the user cannot open (its mode narrowed): made again.
    if (::unlinkat(folder_, kLockName, 0) == 0 || errno == ENOENT) {
      logLine("The data folder's " + std::string(kLockName) + " could not be opened: it is made again");
      lock_ = ::openat(folder_, kLockName,
                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    }
  }
  if (lock_ < 0) {
    failure_ = errno;
    return Lock::kFailed;
  }
  if (::fstat(lock_, &st) != 0 || !plainOwnFile(st)) {
    failure_ = EEXIST;
    ::close(lock_);
    lock_ = -1;
    return Lock::kFailed;
  }
  if (::flock(lock_, LOCK_EX | LOCK_NB) == 0) return Lock::kTaken;
  const int error = errno;
  ::close(lock_);
  lock_ = -1;
  if (error == EWOULDBLOCK || error == EINTR) return Lock::kWait;
  failure_ = error;
  return Lock::kFailed;
}

bool SingleStart::removeName(const char* name, const struct stat& st) {
  if (::unlinkat(folder_, name, S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT) {
    failure_ = errno;
    return false;
  }
  return true;
}

SingleStart::Claim SingleStart::settleNames(const std::filesystem::path& dataDir) {
  const std::filesystem::path store = store::localDatabaseFile(dataDir);
  const std::string storeName = store.filename().string();
  struct stat st {};
  if (::fstatat(folder_, storeName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      (!S_ISREG(st.st_mode) || st.st_uid != ::getuid())) {
    // Never opened: what it leads to or holds is not the shop's.
    refused_ = store;
    logError("The data folder's " + storeName +
             " is not a plain file of this user's: the store is not opened");
    return Claim::kNotItsFile;
  }
  // The program's own files, none of which holds anything of the shop's but its own copy.
  const std::string names[] = {
      storeName + "-lock",
      store_guard::startMark(dataDir).filename().string(),
      store_guard::cleanCloseRecord(store).filename().string(),
      store_guard::cleanCloseRecord(store).filename().string() + ".new",
      storeName + ".compact",
      store_guard::mendCrashMark(dataDir).filename().string(),
      LocalStoreServices::signOutMark(store).filename().string(),
      kSocketName,
  };
  for (const std::string& name : names) {
    if (::fstatat(folder_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool socket = name == kSocketName;
    const bool own = st.st_uid == ::getuid() &&
                     (socket ? S_ISSOCK(st.st_mode) : S_ISREG(st.st_mode) && st.st_nlink == 1);
    if (own) continue;
    if (!removeName(name.c_str(), st)) {
      refused_ = dataDir / name;
      logError("The data folder's " + name + " is not the program's and cannot be removed: " +
               std::strerror(failure_));
      return failure_ == EROFS ? Claim::kReadOnly : Claim::kNotItsFile;
    }
    logLine("The data folder's " + name +
            " was not a plain file of this user's alone: it is removed, never followed");
  }
  return Claim::kThisOne;
}

SingleStart::Claim SingleStart::lockStore(const std::filesystem::path& dataDir,
                                          Clock::time_point deadline) {
  const std::filesystem::path store = store::localDatabaseFile(dataDir);
  for (;;) {
    switch (data_folder::lockStore(store.filename().string())) {
      case data_folder::StoreLock::kLocked:
      case data_folder::StoreLock::kMissing:
        return Claim::kThisOne;
      case data_folder::StoreLock::kFailed:
        // Not a reason to refuse: the store's own open says what is wrong with it.
        logError("The data folder's " + store.filename().string() + " could not be locked");
        return Claim::kThisOne;
      case data_folder::StoreLock::kHeldElsewhere:
        break;
    }
    // A program ending lets it go.
    if (Clock::now() >= deadline) break;
    QThread::msleep(20);
  }
  refused_ = store;
  logError("Zelvora is already open on " + store.string() +
           ", reached by another name or folder: this start ends");
  return Claim::kStoreHeld;
}

void SingleStart::listen() {
  // Only the holder of the lock replaces a socket an earlier holder left; no link is followed.
  ::unlinkat(folder_, kSocketName, 0);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  const socklen_t length = addressOf(folder_, kSocketName, address);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
      ::listen(fd, 8) != 0) {
    if (fd >= 0) ::close(fd);
    logError("No socket could be made beside the store: a second start will not reach this one");
    return;
  }
  listening_ = fd;
  notifier_ = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SingleStart::takeRequests);
}

void SingleStart::takeRequests() {
  bool asked = false;
  for (;;) {
    const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) break;
    if (sameUser(fd)) {
      asked = true;
      // Answered before the windows move: the asking start ends at once.
      [[maybe_unused]] const ssize_t sent = ::send(fd, &kAnswer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    ::close(fd);
  }
  if (!asked) return;
  logLine("Another start on this data folder: the window is brought forward");
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
  }
}

}  // namespace zelvora
