#pragma once

#include <QObject>
#include <filesystem>

class QSocketNotifier;

namespace zelvora {

// One program per data folder and user: a second start on the folder brings the running
// program's windows forward and ends, never opening the store beside it. The holder keeps an
// exclusive lock on a file of the data folder (dropped by the system with the process, a crash or
// an exec included) and listens on a socket beside it. The folder is the user's alone, so no other
// user can make, hold or block either name; a start waits for the holder's answer for about two
// seconds at most.
class SingleStart : public QObject {
 public:
  enum class Claim {
    kThisOne,         // this start goes on
    kBroughtForward,  // the running program answered and comes forward: this start ends
    kNotAnswering,    // a program holds the folder but did not answer in time: this start ends
  };

  // The files beside the store: the lock the holder keeps, the socket it listens on.
  static constexpr char kLockName[] = "zelvora.running";
  static constexpr char kSocketName[] = "zelvora.socket";

  SingleStart() = default;
  ~SingleStart() override;
  SingleStart(const SingleStart&) = delete;
  SingleStart& operator=(const SingleStart&) = delete;

  // Claims `dataDir` for this process. Where no claim can be made (the folder is not the user's
  // alone, the lock file is not a plain file of the user's, the system refuses the lock) it says
  // so on the error console and this start goes on, the store guarded by LMDB's own locks.
  Claim claim(const std::filesystem::path& dataDir);

 private:
  void listen();
  void takeRequests();

  int folder_ = -1;
  int lock_ = -1;
  int listening_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zelvora
