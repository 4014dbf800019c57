#pragma once

#include <QObject>
#include <filesystem>

class QSocketNotifier;

namespace zelvora {

// One program per data folder and user: a second start on the folder brings the running
// program's windows forward and ends, never opening the store beside it. The holder keeps an
// exclusive lock on a file of the data folder (dropped by the system with the process, a crash or
// an exec included) and listens on a socket beside it. The folder, and the one that holds it,
// must be the user's alone, so no other user can make, hold or block either name; a start waits
// for the holder's answer for about two seconds at most. No start goes on without the lock.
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
  Claim claim(const std::filesystem::path& dataDir);

  // The folder or file that ended the claim.
  const std::filesystem::path& refused() const { return refused_; }

 private:
  enum class Lock { kTaken, kWait, kFailed };
  // Opens and locks the lock file; kWait while another program holds it.
  Lock takeLock();
  // Removes a lock name that is not a plain file of the user's alone: kTaken once the name is
  // free to be made, kWait while another start clears it or a program holds it.
  Lock clearLockName();
  void listen();
  void takeRequests();

  std::filesystem::path refused_;
  int failure_ = 0;  // the system's error where the lock could not be taken

  int folder_ = -1;
  int lock_ = -1;
  int listening_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zelvora
