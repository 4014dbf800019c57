#pragma once

#include <QObject>
#include <chrono>
#include <filesystem>

class QSocketNotifier;
struct stat;

namespace zelvora {

// One program per data folder and user: a second start on the folder brings the running
// program's windows forward and ends, never opening the store beside it. The holder keeps an
// exclusive lock on the data folder itself, open (dropped by the system with the process, a crash
// or an exec included), which no rename or new name escapes; the lock file and the socket beside
// the store only hand a second start over to it. The folder stays open for the program's life
// (data_folder::hold): every name in it is reached through it. The folder, and the one that holds it,
// must be the user's alone, so no other user can make, hold or block either name; a start waits
// for the holder's answer for about two seconds at most. No start goes on without the lock. The
// store file itself is locked too (data_folder::lockStore), so a second program that reaches it
// by a hard link in another folder is refused, never run beside.
class SingleStart : public QObject {
 public:
  enum class Claim {
    kThisOne,         // this start holds the lock and goes on
    kBroughtForward,  // the running program answered and comes forward: this start ends
    kNotAnswering,    // a program holds the folder but did not answer in time: this start ends
    // This start ends, refused() naming the folder or file:
    kNotTheUsers,   // the data folder or the one holding it is another user's
    kOpenToOthers,  // the data folder or the one holding it can be written by other users
    kReadOnly,      // the data folder cannot be written
    kDiskFull,      // the data folder's disk has no room for it or its lock file
    kNoFolder,      // the data folder can be neither made nor opened
    kNoLock,        // the lock file can be neither made nor locked
    kNotItsFile,    // the store is not a plain file of the user's (a link, a folder, a FIFO,
                    // another user's file), or another of the program's names cannot be cleared
    kNoProc,        // /proc is missing or not this process's own: the folder cannot be held
    kStoreHeld,     // another program holds the store file, reached by another name or folder
  };

  // The files beside the store: the lock the holder keeps, the socket it listens on.
  static constexpr char kLockName[] = "zelvora.running";
  static constexpr char kSocketName[] = "zelvora.socket";

  SingleStart() = default;
  ~SingleStart() override;
  SingleStart(const SingleStart&) = delete;
  SingleStart& operator=(const SingleStart&) = delete;

  // Claims `dataDir` for this process, making it and the folder that holds it where missing.
  // Nothing is made, opened or followed in a folder refused. In place of the lock file, a name
  // that is not a plain file of the user's alone (a link, a folder, a FIFO, a file others can
  // write) is removed and made again, never followed; a plain file that a program holds is left.
  // Once the lock is taken, the program's other names there (LMDB's lock file, the start mark,
  // the clean-close record, the compaction's copy, the marks, the socket) are judged the same
  // way before anything opens them; the store itself in such a state is refused, never opened.
  Claim claim(const std::filesystem::path& dataDir);

  // The folder or file that ended the claim.
  const std::filesystem::path& refused() const { return refused_; }

 private:
  enum class Lock { kTaken, kWait, kFailed };
  // Locks the folder, then the lock file; kWait while another program holds either.
  Lock takeLock();
  // Opens and locks the lock file, made again where it is not a plain file of the user's alone
  // or cannot be opened; kWait while a program holds it.
  Lock lockName();
  // Removes `name` (`st` what stands there), never following it; false with failure_ set.
  bool removeName(const char* name, const struct stat& st);
  // Judges the program's other names in the folder, under the lock.
  Claim settleNames(const std::filesystem::path& dataDir);
  // Locks the store file where it is there, waiting until `deadline` for a program holding it.
  Claim lockStore(const std::filesystem::path& dataDir,
                  std::chrono::steady_clock::time_point deadline);
  void listen();
  void takeRequests();

  std::filesystem::path refused_;
  int failure_ = 0;  // the system's error where the lock could not be taken

  int folder_ = -1;
  bool folderLocked_ = false;
  int lock_ = -1;
  int listening_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zelvora
