#include "core/data_folder.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <system_error>
#include <string_view>

namespace zelvora::data_folder {
namespace {

struct Held {
  int fd = -1;
  std::filesystem::path shown;
  std::string access;
};

Held& folder() {
  static Held held;
  return held;
}

// `path` with the held folder's access path as its start replaced by `by`.
std::filesystem::path replaced(const std::filesystem::path& path, const std::string& by) {
  const Held& h = folder();
  const std::string text = path.string();
  if (h.fd < 0 || !text.starts_with(h.access)) return path;
  const std::string_view rest = std::string_view(text).substr(h.access.size());
  if (!rest.empty() && rest.front() != '/') return path;
  return by + std::string(rest);
}

}  // namespace

void hold(int fd, const std::filesystem::path& shown) {
  Held& h = folder();
  h.fd = fd;
  h.shown = shown;
  h.access = fd < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd);
}

bool held() { return folder().fd >= 0; }

int descriptor() { return folder().fd; }

std::filesystem::path access() { return folder().access; }

std::filesystem::path shown(const std::filesystem::path& path) {
  if (held()) return replaced(path, folder().shown.string());
  // A child's path through its parent's descriptor: the folder the system finds there.
  const std::string text = path.string();
  unsigned long pid = 0;
  unsigned long fd = 0;
  int length = 0;
  if (std::sscanf(text.c_str(), "/proc/%lu/fd/%lu%n", &pid, &fd, &length) != 2 ||
      (text[std::size_t(length)] != '/' && text[std::size_t(length)] != '\0')) {
    return path;
  }
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::read_symlink(text.substr(0, std::size_t(length)), ec);
  if (ec) return path;
  return target.string() + text.substr(std::size_t(length));
}

std::filesystem::path forChild(const std::filesystem::path& path) {
  return replaced(path, "/proc/" + std::to_string(::getpid()) + "/fd/" +
                            std::to_string(folder().fd));
}

}  // namespace zelvora::data_folder
