#pragma once

// The ground of the reply memory benchmarks: the loopback test backend in a
// child process (its buffers are not counted in this process's memory), and
// this process's resident set read from /proc.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <fstream>
#include <string>

#include "support/test_backend.h"

namespace zelvora::bench {

// The backend in a child process, answering as `script` sets it; returns its
// port (0 when it did not start).
template <class Script>
quint16 startBackend(pid_t& child, Script script) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  child = fork();
  if (child == 0) {
    close(fds[0]);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int argc = 1;
    char name[] = "backend";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    test::TestBackend backend;
    backend.start();
    script(backend);
    const quint16 port = backend.port();
    if (write(fds[1], &port, sizeof port) != sizeof port) _exit(1);
    close(fds[1]);
    app.exec();
    _exit(0);
  }
  close(fds[1]);
  quint16 port = 0;
  if (read(fds[0], &port, sizeof port) != sizeof port) port = 0;
  close(fds[0]);
  return port;
}

// A line of /proc/self/status (given in KiB), in MiB.
inline double statusMiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  }
  return 0;
}

// Sets the peak resident set (VmHWM) to the current one.
inline void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Runs the benchmarks the command line names, then ends the backends.
template <class Children>
int runBenchmarks(int& argc, char** argv, const Children& children) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const pid_t child : children) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
  }
  return 0;
}

}  // namespace zelvora::bench
