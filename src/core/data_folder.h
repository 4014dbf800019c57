#pragma once

#include <filesystem>

namespace zelvora::data_folder {

// The data folder the single start checked and locked, held open for the program's life: every
// name in it is reached through that descriptor ("/proc/self/fd/<n>/<name>"), so a folder renamed
// or replaced by a link meanwhile is never the one used.

// Records `fd` (an O_DIRECTORY descriptor, kept open by its owner) as the data folder, known to
// the user as `shown`.
void hold(int fd, const std::filesystem::path& shown);
bool held();
int descriptor();
// The folder's path through its descriptor; empty unless held.
std::filesystem::path access();
// `path` as the user knows it: the folder's own path in place of the descriptor's.
std::filesystem::path shown(const std::filesystem::path& path);
// `path` for a child process, which has not the descriptor: through this process's one.
std::filesystem::path forChild(const std::filesystem::path& path);

}  // namespace zelvora::data_folder
