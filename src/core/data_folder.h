#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zelvora::data_folder {

// The data folder the single start checked and locked, held open for the program's life: every
// name in it is reached through that descriptor ("/proc/self/fd/<n>/<name>"), so a folder renamed
// or replaced by a link meanwhile is never the one used. That needs the system's /proc: one that
// is missing, or not this process's own (an empty mount over it), is never used.

// Whether "/proc/self/fd/<fd>" reaches what `fd` has open (same device and inode).
bool reaches(int fd);
// Whether this process's /proc is its own, tried on the root folder.
bool procIsOwn();

// Records `fd` (an O_DIRECTORY descriptor, kept open by its owner) as the data folder, known to
// the user as `shown`; false, holding nothing, where /proc does not reach it. -1 lets it go.
bool hold(int fd, const std::filesystem::path& shown);
bool held();
int descriptor();
// The folder's path through its descriptor; empty unless held.
std::filesystem::path access();
// The held folder as the user knows it: the name given while it still reaches the folder, else
// the folder's current path (renamed while the program runs), else the name given.
std::filesystem::path current();
// `path` as the user knows it: the folder's own path in place of the descriptor's (a child's path
// through its parent's descriptor too).
std::filesystem::path shown(const std::filesystem::path& path);
// `text` with every path through the held folder's descriptor, or through a parent's, written as
// the user knows it; every log line goes through it.
std::string shownIn(std::string_view text);
// `path` for a child process, which has not the descriptor: through this process's one.
std::filesystem::path forChild(const std::filesystem::path& path);

// The store file `name` in the held folder, locked (flock, exclusive) for the program's life, so
// that a second program reaching the same file by another name or folder (a hard link) finds it
// held. Taken again where the file is made or replaced; the lock taken before is let go then.
enum class StoreLock {
  kLocked,         // this program holds it
  kHeldElsewhere,  // another program holds it
  kMissing,        // no such file, or no folder held
  kFailed,         // it cannot be opened or locked
};
StoreLock lockStore(const std::string& name);

}  // namespace zelvora::data_folder
