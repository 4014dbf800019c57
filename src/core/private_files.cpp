#include "core/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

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

}  // namespace zelvora
