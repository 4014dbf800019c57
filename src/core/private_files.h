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

// A folder that only this user can write, open. The last `owned` folders of its path (the
// folder itself, and for 2 the one that holds it) are the program's: each is reached from the
// one above without following a link that is not this user's, made where missing (0700), must
// be this user's and writable by nobody else, and is narrowed to 0700. The folders above them
// are the user's choice, made where missing, but none may be another user's (root, and an owner
// this user namespace does not map, aside) that its owner can write and that is not sticky: that
// user could swap the folders below it.
// Nothing is made or changed in a folder refused.
class PrivateFolder {
 public:
  enum class State {
    kOpen,
    kNotTheUsers,   // folder() is another user's, or a link another user made, or a folder
                    // above that another user can swap things in
    kOpenToOthers,  // folder() is this user's, but its group or others can write it
    kReadOnly,      // folder() is missing and its file system is read-only
    kFailed,        // folder() could not be made or opened (error())
  };

  static PrivateFolder open(const std::filesystem::path& dir, int owned);

  PrivateFolder(PrivateFolder&& other) noexcept;
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  ~PrivateFolder();

  State state() const { return state_; }
  // The folder refused or not made; the folder itself once open.
  const std::filesystem::path& folder() const { return folder_; }
  // The system's error number where it could not be made or opened.
  int error() const { return error_; }
  // The open folder (O_DIRECTORY), given up to the caller; -1 unless open.
  int release();

 private:
  PrivateFolder() = default;

  State state_ = State::kFailed;
  std::filesystem::path folder_;
  int error_ = 0;
  int fd_ = -1;
};

}  // namespace zelvora
