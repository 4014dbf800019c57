// Start-up to the first painted frame: `zelvora --quit-on-first-paint` with an
// empty store against `bare_window`, a bare Qt program that shows a main
// window and quits the same way (both quit from the same event filter at their
// first paint event). Each iteration times one process from its start to its
// exit, 20 processes each; the line "ratio StartUp: ..." gives the application's
// median / the bare window's median (goal: 1.3 at most), then the same for the
// minima. Medians and minima, not means: on a shared machine a few processes
// wait for a core far longer than the rest.
//
// The application runs with its own empty settings and data folders (made
// once, before timing). Without a display the offscreen platform is used.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::filesystem::path& home() {
  static std::filesystem::path dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "startup-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    return std::filesystem::path(tmpl);
  }();
  return dir;
}

std::vector<std::string> environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("XDG_CONFIG_HOME=", 0) == 0 || v.rfind("XDG_DATA_HOME=", 0) == 0) continue;
    env.push_back(v);
  }
  env.push_back("XDG_CONFIG_HOME=" + (home() / "config").string());
  env.push_back("XDG_DATA_HOME=" + (home() / "data").string());
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY") && !getenv("QT_QPA_PLATFORM")) {
    env.push_back("QT_QPA_PLATFORM=offscreen");
  }
  return env;
}

// Runs the program to its end; returns the seconds it took.
double runOnce(const char* program, const std::vector<std::string>& args) {
  std::vector<std::string> env = environment();
  std::vector<char*> argv{const_cast<char*>(program)};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data()) != 0) std::abort();
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s did not end cleanly\n", program);
    std::abort();
  }
  return std::chrono::duration<double>(end - start).count();
}

// The times of each program's processes, by program.
std::map<std::string, std::vector<double>>& processTimes() {
  static std::map<std::string, std::vector<double>> times;
  return times;
}

void run(benchmark::State& state, const char* program, std::vector<std::string> args) {
  runOnce(program, args);  // creates the empty store, warms the file cache
  std::vector<double>& times = processTimes()[program];
  for (auto _ : state) {
    const double seconds = runOnce(program, args);
    times.push_back(seconds);
    state.SetIterationTime(seconds);
  }
}

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_StartUp_Zelvora(benchmark::State& state) {
  run(state, ZELVORA_APP_PATH, {"--quit-on-first-paint"});
}
void BM_StartUp_BareWindow(benchmark::State& state) { run(state, ZELVORA_BARE_WINDOW_PATH, {}); }

BENCHMARK(BM_StartUp_Zelvora)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_StartUp_BareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto& times = processTimes();
    auto app = times.find(ZELVORA_APP_PATH);
    auto bare = times.find(ZELVORA_BARE_WINDOW_PATH);
    if (app == times.end() || bare == times.end() || app->second.empty() || bare->second.empty()) {
      return;
    }
    const double appMedian = medianOf(app->second) * 1e3;
    const double bareMedian = medianOf(bare->second) * 1e3;
    const double appMin = *std::min_element(app->second.begin(), app->second.end()) * 1e3;
    const double bareMin = *std::min_element(bare->second.begin(), bare->second.end()) * 1e3;
    std::printf(
        "ratio StartUp: %.2f (median: application %.1f ms / bare window %.1f ms; goal <= 1.30); "
        "minimum: %.2f (%.1f ms / %.1f ms)\n",
        appMedian / bareMedian, appMedian, bareMedian, appMin / bareMin, appMin, bareMin);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(home(), ec);
  return 0;
}
