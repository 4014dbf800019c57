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
#include <string>

#include "core/log.h"

namespace zelvora {
namespace {

using Clock = std::chrono::steady_clock;

// How long a start waits for the holder's answer, all tries together.
constexpr std::chrono::milliseconds kAnswerWait{2000};
// The holder's answer: it has been asked and comes forward.
constexpr char kAnswer = 'k';

// Of this user, and writable by nobody else.
bool ownedAlone(const struct stat& st) {
  return st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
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
  if (folder_ >= 0) ::close(folder_);
}

SingleStart::Claim SingleStart::claim(const std::filesystem::path& dataDir) {
  folder_ = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st {};
  if (folder_ < 0 || ::fstat(folder_, &st) != 0 || !ownedAlone(st)) {
    logError("The data folder is not this user's alone: another start may open the store beside "
             "this one");
    return Claim::kThisOne;
  }
  // Never through a link, never a file that is not a plain one of this user's.
  lock_ = ::openat(folder_, kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                   0600);
  if (lock_ < 0 || ::fstat(lock_, &st) != 0 || !S_ISREG(st.st_mode) || !ownedAlone(st)) {
    logError(std::string("The data folder's ") + kLockName +
             " is not a plain file of this user's: another start may open the store beside this "
             "one");
    return Claim::kThisOne;
  }
  const Clock::time_point deadline = Clock::now() + kAnswerWait;
  for (;;) {
    if (::flock(lock_, LOCK_EX | LOCK_NB) == 0) {
      listen();
      return Claim::kThisOne;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      logError("The data folder could not be locked: another start may open the store beside "
               "this one");
      return Claim::kThisOne;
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
