#include "core/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace zelvora {

bool makePrivateDirectory(const std::filesystem::path& dir) {
  if (dir.empty()) return false;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    const std::filesystem::path parent = dir.parent_path();
    if (!parent.empty() && parent != dir && !std::filesystem::is_directory(parent, ec) &&
        !makePrivateDirectory(parent)) {
      return false;
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return ::chmod(dir.c_str(), 0700) == 0;
}

bool makePrivateFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool narrowed = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  return narrowed;
}

namespace {

// Makes `dir` and each missing folder above it (0700); folders already there are left as they are.
bool makeMissing(const std::filesystem::path& dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  const std::filesystem::path parent = dir.parent_path();
  if (!parent.empty() && parent != dir && !makeMissing(parent)) return false;
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// The id that every owner this user namespace does not map shows as (the overflow id), where
// the namespace maps no user to it: as in a sandbox that maps the user alone, where root's
// folders show so. Such an owner is none of the users the program can meet. None where the
// namespace maps it (then it is a user's, as `nobody`'s outside any sandbox).
std::optional<uid_t> unmappedOwner() {
  static const std::optional<uid_t> id = []() -> std::optional<uid_t> {
    unsigned long overflow = 65534;
    if (std::ifstream in("/proc/sys/kernel/overflowuid"); in) in >> overflow;
    // Without the map (a system without user namespaces) every id is a user's.
    std::ifstream map("/proc/self/uid_map");
    if (!map) return std::nullopt;
    unsigned long inside = 0;
    unsigned long outside = 0;
    unsigned long count = 0;
    while (map >> inside >> outside >> count) {
      if (overflow >= inside && overflow - inside < count) return std::nullopt;
    }
    return static_cast<uid_t>(overflow);
  }();
  return id;
}

// Whether another user than root can write the folder `st` and move or replace what is in it:
// one that user owns, not sticky. An owner this namespace does not map is, like root, no user
// that could.
bool othersCanSwap(const struct stat& st) {
  return st.st_uid != ::getuid() && st.st_uid != 0 && st.st_uid != unmappedOwner() &&
         (st.st_mode & S_IWUSR) != 0 && (st.st_mode & S_ISVTX) == 0;
}

// The first folder from `fd` up to the root (each reached by "..", as the system finds it,
// whatever links its path went through) that another user can swap things in; none when there is
// none. Its path is the one the system gives the folder.
std::optional<std::filesystem::path> swappableAbove(int fd) {
  int at = ::dup(fd);
  if (at < 0) return std::nullopt;
  for (;;) {
    struct stat st {};
    if (::fstat(at, &st) != 0) break;
    if (othersCanSwap(st)) {
      std::error_code ec;
      std::filesystem::path named =
          std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(at), ec);
      ::close(at);
      return ec ? std::filesystem::path("?") : named;
    }
    const int up = ::openat(at, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat upSt {};
    const bool top = up < 0 || ::fstat(up, &upSt) != 0 ||
                     (upSt.st_dev == st.st_dev && upSt.st_ino == st.st_ino);
    ::close(at);
    if (top) {
      if (up >= 0) ::close(up);
      break;
    }
    at = up;
  }
  return std::nullopt;
}

}  // namespace

PrivateFolder PrivateFolder::open(const std::filesystem::path& dir, int owned) {
  const auto fail = [](State state, const std::filesystem::path& folder, int error = 0) {
    PrivateFolder refused;
    refused.state_ = state;
    refused.folder_ = folder;
    refused.error_ = error;
    return refused;
  };
  std::vector<std::filesystem::path> names;
  std::filesystem::path above = dir;
  for (int n = 0; n < owned; ++n) {
    const std::filesystem::path name = above.filename();
    if (name.empty() || name == "." || name == "..") return fail(State::kFailed, dir, EINVAL);
    names.insert(names.begin(), name);
    above = above.parent_path();
  }
  if (above.empty()) above = ".";
  if (!makeMissing(above)) {
    return fail(errno == EROFS ? State::kReadOnly : State::kFailed, above, errno);
  }
  int at = ::open(above.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) return fail(State::kFailed, above, errno);
  // Another user who can write a folder above could move the data folder away and put another in
  // its place: such a folder is refused like the data folder.
  if (const std::optional<std::filesystem::path> swappable = swappableAbove(at)) {
    ::close(at);
    return fail(State::kNotTheUsers, *swappable);
  }
  std::filesystem::path reached = above;
  for (const std::filesystem::path& name : names) {
    reached /= name;
    int fd = -1;
    while (fd < 0) {
      struct stat st {};
      if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT && (::mkdirat(at, name.c_str(), 0700) == 0 || errno == EEXIST)) {
          continue;
        }
        const int error = errno;
        ::close(at);
        return fail(error == EROFS ? State::kReadOnly : State::kFailed, reached, error);
      }
      // A link is followed only where this user made it.
      const bool link = S_ISLNK(st.st_mode);
      if (link && st.st_uid != ::getuid()) {
        ::close(at);
        return fail(State::kNotTheUsers, reached);
      }
      fd = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (link ? 0 : O_NOFOLLOW));
      if (fd < 0 && (link || errno != ENOENT)) {
        const int error = errno;
        ::close(at);
        return fail(State::kFailed, reached, error);
      }
    }
    ::close(at);
    at = fd;
    // The folder opened is the one judged.
    struct stat st {};
    if (::fstat(at, &st) != 0) {
      const int error = errno;
      ::close(at);
      return fail(State::kFailed, reached, error);
    }
    if (st.st_uid != ::getuid()) {
      ::close(at);
      return fail(State::kNotTheUsers, reached);
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
      ::close(at);
      return fail(State::kOpenToOthers, reached);
    }
    // Readable by the user alone; where it cannot be narrowed (a read-only disk) it is used as
    // it is: nobody else can write it.
    if ((st.st_mode & 07777) != 0700) ::fchmod(at, 0700);
  }
  PrivateFolder result;
  result.state_ = State::kOpen;
  result.folder_ = dir;
  result.fd_ = at;
  return result;
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : state_(other.state_),
      folder_(std::move(other.folder_)),
      error_(other.error_),
      fd_(std::exchange(other.fd_, -1)) {}

PrivateFolder::~PrivateFolder() {
  if (fd_ >= 0) ::close(fd_);
}

int PrivateFolder::release() { return std::exchange(fd_, -1); }

}  // namespace zelvora
