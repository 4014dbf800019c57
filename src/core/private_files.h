#pragma once

#include <filesystem>

namespace zelvora {

// Folders and files that only their owner may read: folders 0700, files 0600.

// Creates the folder when missing (each missing parent too, 0700) and makes
// the folder itself 0700. Returns false when it cannot.
bool makePrivateDirectory(const std::filesystem::path& dir);

// Creates the file empty when missing and makes it 0600; its folder must
// exist. Returns false when it cannot.
bool makePrivateFile(const std::filesystem::path& file);

}  // namespace zelvora
