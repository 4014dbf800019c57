#pragma once

#include <QObject>
#include <filesystem>

class QSocketNotifier;

namespace zelvora {

// One program per data folder and user: a second start on the folder brings the running
// program's windows forward and ends, never opening the store beside it. The claim is a listening
// socket of the abstract namespace named after the user and the folder, which the system drops
// with the process (a crash or an exec included), so no stale claim is left behind.
class SingleStart : public QObject {
 public:
  SingleStart() = default;
  ~SingleStart() override;
  SingleStart(const SingleStart&) = delete;
  SingleStart& operator=(const SingleStart&) = delete;

  // Claims `dataDir` for this process: true when this start goes on. False when a program of
  // this user already holds it and was asked to come forward: this start ends. Where no claim
  // can be made (the system refuses the socket, another user holds the name), both run, each
  // reading the store through LMDB's locks.
  bool claim(const std::filesystem::path& dataDir);

 private:
  void takeRequests();

  int listening_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zelvora
