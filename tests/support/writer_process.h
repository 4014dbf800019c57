#pragma once

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

namespace zelvora::test {

// A child process that commits beside the test: `setUp` runs in the child and returns the round
// to run, called with 0, 1, 2… until the test stops it or `rounds` have run. The constructor
// returns once the first round is done.
class WriterProcess {
 public:
  WriterProcess(int rounds, const std::function<std::function<void(int)>()>& setUp) {
    int ready[2];
    int stop[2];
    if (::pipe(ready) != 0 || ::pipe(stop) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(stop[1]);
      int status = 0;
      try {
        const std::function<void(int)> round = setUp();
        for (int n = 0; n < rounds; ++n) {
          round(n);
          if (n == 0) ::close(ready[1]);
          pollfd told{stop[0], POLLIN, 0};
          if (::poll(&told, 1, 0) > 0) break;
        }
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    ::close(ready[1]);
    ::close(stop[0]);
    stop_ = stop[1];
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
  }
  ~WriterProcess() { stop(); }
  WriterProcess(const WriterProcess&) = delete;
  WriterProcess& operator=(const WriterProcess&) = delete;

  // Whether it has ended by itself, all its rounds run (or failed).
  bool ended() {
    if (!done_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) done_ = true;
    return done_;
  }

  // Stops it after its current round; whether it ran every round without an error.
  bool stop() {
    if (stop_ >= 0) ::close(stop_);
    stop_ = -1;
    if (!done_ && ::waitpid(pid_, &status_, 0) == pid_) done_ = true;
    return done_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
  }

 private:
  pid_t pid_ = -1;
  int stop_ = -1;
  int status_ = 0;
  bool done_ = false;
};

}  // namespace zelvora::test
