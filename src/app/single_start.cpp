#include "app/single_start.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xxhash.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "core/log.h"

namespace zelvora {
namespace {

// The abstract socket address of `dataDir` for this user, and its length.
socklen_t addressOf(const std::filesystem::path& dataDir, sockaddr_un& address) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::weakly_canonical(dataDir, ec);
  if (ec) folder = dataDir;
  const std::string path = folder.string();
  char name[64];
  const int length = std::snprintf(name, sizeof name, "zelvora-%u-%016llx", unsigned(::getuid()),
                                   static_cast<unsigned long long>(XXH3_64bits(path.data(), path.size())));
  address = {};
  address.sun_family = AF_UNIX;
  // A leading zero byte: the abstract namespace, no file.
  std::memcpy(address.sun_path + 1, name, std::size_t(length));
  return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(length));
}

// Whether the process at the other end of `fd` is this user's.
bool sameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

}  // namespace

SingleStart::~SingleStart() {
  if (listening_ >= 0) ::close(listening_);
}

bool SingleStart::claim(const std::filesystem::path& dataDir) {
  sockaddr_un address{};
  const socklen_t length = addressOf(dataDir, address);
  const auto* at = reinterpret_cast<const sockaddr*>(&address);
  // The holder may have bound its name but not listen yet, or be ending: a few tries.
  constexpr int kTries = 50;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) break;
    if (::bind(fd, at, length) == 0 && ::listen(fd, 8) == 0) {
      listening_ = fd;
      notifier_ = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
      connect(notifier_, &QSocketNotifier::activated, this, &SingleStart::takeRequests);
      return true;
    }
    const int error = errno;
    ::close(fd);
    if (error != EADDRINUSE) break;
    const int asking = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (asking < 0) break;
    const bool reached = ::connect(asking, at, length) == 0;
    const bool mine = reached && sameUser(asking);
    if (mine) {
      // The connection is the request; a byte says it is meant.
      const char ask = 's';
      [[maybe_unused]] const ssize_t sent = ::send(asking, &ask, 1, MSG_NOSIGNAL);
    }
    ::close(asking);
    if (mine) {
      logLine("Zelvora is already open on this data folder: its window is brought forward");
      return false;
    }
    if (reached) break;
    QThread::msleep(20);
  }
  logError("The data folder could not be claimed for this start: another one may run beside it");
  return true;
}

void SingleStart::takeRequests() {
  bool asked = false;
  for (;;) {
    const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) break;
    asked = asked || sameUser(fd);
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
