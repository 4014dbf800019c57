/*
 * Keeps one process-wide record of an open folder descriptor and translates between paths that run
 * through it and names a user can read. hold() fills the record and the other functions work from
 * it; with no folder held, access() and current() give empty paths, forChild() gives its input
 * back and lockStore() reports kMissing. The record also carries the store file's lock, which
 * lasts until hold() is called again or lockStore() moves it to another file.
 */
#include "core/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace zelvora::data_folder {
namespace {

// `fd` is borrowed and never closed here, while `store` is owned: hold() and lockStore() close it
// when they replace it.
struct Held {
  int fd = -1;
  std::filesystem::path shown;
  std::string access;
  int store = -1;  // the store file, locked
};

Held& folder() {
  static Held held;
  return held;
}

// Inode numbers repeat across file systems, so the device has to match as well.
bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Where the link `/proc/.../fd/<n>` leads, when it names a folder or file by its path.
std::string linkTarget(const std::string& link) {
  std::error_code ec;
  const std::string target = std::filesystem::read_symlink(link, ec).string();
  constexpr std::string_view kGone = " (deleted)";
  // A pipe or socket reads as a name without a leading slash, and the kernel marks a removed file
  // with the suffix; neither is a usable path.
  if (ec || !target.starts_with('/') || target.ends_with(kGone)) return {};
  return target;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// The digits at `at` in `text`, moving `at` past them; false where there are none.
bool number(std::string_view text, std::size_t& at, unsigned long& value) {
  // Reads ten digits at most, which keeps the value from overflowing; a longer run fails below
  // because a digit still follows. `at` may have moved even when the result is false.
  const std::size_t from = at;
  value = 0;
  while (at < text.size() && digit(text[at]) && at - from < 10) {
    value = value * 10 + static_cast<unsigned long>(text[at++] - '0');
  }
  return at > from && (at == text.size() || !digit(text[at]));
}

}  // namespace

bool reaches(int fd) {
  struct stat through {};
  struct stat open {};
  return fd >= 0 && ::fstat(fd, &open) == 0 &&
         ::stat(("/proc/self/fd/" + std::to_string(fd)).c_str(), &through) == 0 &&
         sameFile(through, open);
}

bool procIsOwn() {
  const int root = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool own = reaches(root);
  if (root >= 0) ::close(root);
  return own;
}

bool hold(int fd, const std::filesystem::path& shown) {
  Held& h = folder();
  // The old store lock goes first, even when the new descriptor is then refused.
  if (h.store >= 0) ::close(h.store);
  h = Held{};
  if (fd < 0) return true;
  if (!reaches(fd)) return false;
  h.fd = fd;
  h.shown = shown;
  h.access = "/proc/self/fd/" + std::to_string(fd);
  return true;
}

bool held() { return folder().fd >= 0; }

int descriptor() { return folder().fd; }

std::filesystem::path access() { return folder().access; }

std::filesystem::path current() {
  const Held& h = folder();
  if (h.fd < 0) return {};
  struct stat named {};
  struct stat open {};
  // The given name counts only while it still leads to the open folder; after a rename, another
  // folder may bear it.
  if (::stat(h.shown.c_str(), &named) == 0 && ::fstat(h.fd, &open) == 0 && sameFile(named, open)) {
    return h.shown;
  }
  const std::string now = linkTarget(h.access);
  return now.empty() ? h.shown : std::filesystem::path(now);
}

// With descriptor 7 held as /home/u/data, "open /proc/self/fd/7/a" becomes "open /home/u/data/a".
// Text that cannot be resolved is copied as it stands.
std::string shownIn(std::string_view text) {
  constexpr std::string_view kProc = "/proc/";
  std::string out;
  std::size_t done = 0;
  for (std::size_t at = text.find(kProc); at != std::string_view::npos;
       at = text.find(kProc, at + 1)) {
    if (at < done) continue;
    // "/proc/self/fd/<n>" or "/proc/<pid>/fd/<n>", a whole name.
    std::size_t end = at + kProc.size();
    unsigned long pid = 0;
    const bool self = text.substr(end).starts_with("self");
    if (self) {
      end += 4;
    } else if (!number(text, end, pid)) {
      continue;
    }
    unsigned long fd = 0;
    if (!text.substr(end).starts_with("/fd/")) continue;
    end += 4;
    // The whole run of digits is read, so descriptor 7 is not mistaken for the start of 70.
    if (!number(text, end, fd)) continue;
    const Held& h = folder();
    std::string named;
    if (h.fd >= 0 && fd == static_cast<unsigned long>(h.fd) &&
        (self || pid == static_cast<unsigned long>(::getpid()))) {
      named = current().string();
    } else if (!self && end < text.size() && text[end] == '/') {
      // A child's path through its parent's descriptor: the folder the system finds there.
      named = linkTarget(std::string(text.substr(at, end - at)));
    }
    if (named.empty()) continue;
    out.append(text.substr(done, at - done));
    out += named;
    done = end;
  }
  if (done == 0) return std::string(text);
  out.append(text.substr(done));
  return out;
}

std::filesystem::path shown(const std::filesystem::path& path) { return shownIn(path.string()); }

std::filesystem::path forChild(const std::filesystem::path& path) {
  const Held& h = folder();
  const std::string text = path.string();
  // "self" would mean the child once the child opens the path, so the process id takes its place.
  if (h.fd < 0 || !text.starts_with(h.access)) return path;
  const std::string rest = text.substr(h.access.size());
  // "/proc/self/fd/70" also starts with "/proc/self/fd/7"; the remainder "0" shows it is another
  // descriptor.
  if (!rest.empty() && rest.front() != '/') return path;
  return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(h.fd) + rest;
}

StoreLock lockStore(const std::string& name) {
  Held& h = folder();
  if (h.fd < 0) return StoreLock::kMissing;
  // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a FIFO of that name from stalling the
  // open before the regular-file test rejects it.
  const int fd =
      ::openat(h.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? StoreLock::kMissing : StoreLock::kFailed;
  struct stat st {};
  struct stat locked {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return StoreLock::kFailed;
  }
  // The file locked already: a second lock of this process's own would wait on the first.
  if (h.store >= 0 && ::fstat(h.store, &locked) == 0 && sameFile(st, locked)) {
    ::close(fd);
    return StoreLock::kLocked;
  }
  // Not a POSIX (fcntl) lock, which any close of the file in this process would drop.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Worked out before close(), which may change errno.
    const bool elsewhere = errno == EWOULDBLOCK || errno == EINTR;
    ::close(fd);
    return elsewhere ? StoreLock::kHeldElsewhere : StoreLock::kFailed;
  }
  // The earlier lock is released only once the new one is held, so a failed attempt leaves it in
  // place.
  if (h.store >= 0) ::close(h.store);
  h.store = fd;
  return StoreLock::kLocked;
}

}  // namespace zelvora::data_folder
