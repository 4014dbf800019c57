// Start-up to the first painted frame: `zelvora --quit-on-first-paint` with an
// empty store against `bare_window`, a bare Qt program that shows a main
// window. Both write the monotonic clock once their first frame is painted (the
// same event filter, "first-paint-ns <n>"); each iteration times one process of
// each from its spawn to that line, in turn (which goes first rotates), so all
// see the same load on a shared machine; 20 processes each. The application
// then completes its start and quits, the bare window quits. The line "ratio
// StartUp: ..." gives the application's median time to its first frame / the
// bare window's (goal: 1.3 at most), then the same for the minima, then for
// the processor time (user and system) of the whole processes, which waiting
// for a core does not lengthen, then for the time to exit. Medians and minima,
// not means: on a shared machine a few processes wait for a core far longer
// than the rest.
//
// A third program, `bare_window --text`, shows one line of text in the same
// window: the bare window draws none, so it never starts the system's font
// configuration, which any first frame with text pays. The line "text window:
// ..." gives its median against the bare window's, and the application's
// against it (the application's own share).
//
// The application runs with its own empty settings and data folders (made
// once, before timing), and its own cache folder: the faces' copies in a
// shared one are written again whenever another build (whose faces carry other
// times) starts meanwhile. Without a display the offscreen platform is used.
//
// `BM_StartUp_LargeStoreAndEmptyStore`: the application alone, signed out, on a store of
// 100,000 invoices of five lines (a busy shop's years of sales, about 370 MiB) against an empty
// store, each start after a clean close, in turn (which goes first alternates): warm, then with
// each store file's pages dropped from the page cache (posix_fadvise) as after the computer
// boots. The line "ratio StartUpLargeStore: ..." gives the large store's medians against the
// empty store's: the first frame warm (goal 1.15 at most), the processor time warm (goal 1.3 at
// most) and the first frame cold (goal 1.5 at most), then the time to the exit, which counts
// the opening of the store after the first frame.
//
// `BM_StartUp_LinkedStoreAndNoRecord`: the same large store, a start after a clean close and a
// hard link then made to the store file (as a backup by links does every night, which moves
// only its change time) against a start with the record of the clean close removed, in turn.
// Both walk the pages. The line "ratio StartUpLinkedStore: ..." gives the linked start's median
// time to the exit against the other's (goal 1.3 at most), then the same for the processor time.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "domain/models/facture.h"
#include "domain/store/local_database.h"
#include "large_store_invoices.h"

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

// The data folder of the empty store.
std::filesystem::path emptyData() { return home() / "data"; }

std::vector<std::string> environment(const std::filesystem::path& data) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("XDG_CONFIG_HOME=", 0) == 0 || v.rfind("XDG_DATA_HOME=", 0) == 0 ||
        v.rfind("XDG_CACHE_HOME=", 0) == 0) {
      continue;
    }
    env.push_back(v);
  }
  env.push_back("XDG_CONFIG_HOME=" + (home() / "config").string());
  env.push_back("XDG_DATA_HOME=" + data.string());
  // Its own copy of the faces: another build's run in between would have them copied again.
  env.push_back("XDG_CACHE_HOME=" + (home() / "cache").string());
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY") && !getenv("QT_QPA_PLATFORM")) {
    env.push_back("QT_QPA_PLATFORM=offscreen");
  }
  return env;
}

struct ProcessRun {
  double firstPaint = 0;  // from the spawn to the first frame
  double seconds = 0;     // from the spawn to the exit
  double processor = 0;   // user and system time of the process
};

std::int64_t nanoseconds(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The time the program wrote at its first frame, from its output.
std::int64_t firstPaintOf(const std::filesystem::path& output) {
  std::ifstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("first-paint-ns ", 0) == 0) return std::stoll(line.substr(15));
  }
  return 0;
}

// Runs the program to its end.
ProcessRun runOnce(const char* program, const std::vector<std::string>& args,
                   const std::filesystem::path& data = emptyData()) {
  std::vector<std::string> env = environment(data);
  std::vector<char*> argv{const_cast<char*>(program)};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::filesystem::path output = home() / "output";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data()) != 0) std::abort();
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s did not end cleanly\n", program);
    std::abort();
  }
  const std::int64_t painted = firstPaintOf(output);
  if (painted <= nanoseconds(start)) {
    std::fprintf(stderr, "%s wrote no time of its first frame\n", program);
    std::abort();
  }
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return {(painted - nanoseconds(start)) / 1e9, std::chrono::duration<double>(end - start).count(),
          seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// The runs of each program's processes, by its name below.
std::map<std::string, std::vector<ProcessRun>>& processRuns() {
  static std::map<std::string, std::vector<ProcessRun>> runs;
  return runs;
}

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Program {
  const char* name;
  const char* path;
  std::vector<std::string> args;
};

const std::vector<Program>& programs() {
  static const std::vector<Program> list{
      {"application", ZELVORA_APP_PATH, {"--quit-on-first-paint"}},
      {"bare", ZELVORA_BARE_WINDOW_PATH, {}},
      {"text", ZELVORA_BARE_WINDOW_PATH, {"--text"}},
  };
  return list;
}

void BM_StartUp_ZelvoraAndBareWindow(benchmark::State& state) {
  // Creates the empty store and warms the file cache.
  for (const Program& program : programs()) runOnce(program.path, program.args);
  const std::size_t count = programs().size();
  std::size_t first = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < count; ++i) {
      const Program& program = programs()[(first + i) % count];
      processRuns()[program.name].push_back(runOnce(program.path, program.args));
    }
    first = (first + 1) % count;
    state.SetIterationTime(processRuns()["application"].back().firstPaint);
  }
}

BENCHMARK(BM_StartUp_ZelvoraAndBareWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

// The data folder of the large store, filled once.
std::filesystem::path largeData() {
  static const std::filesystem::path data = [] {
    const std::filesystem::path dir = home() / "large";
    const std::filesystem::path folder = dir / "Zelvora" / "Zelvora";
    std::filesystem::create_directories(folder);
    auto db = zelvora::store::openLocalDatabase(folder);
    constexpr int kInvoices = 100000;
    constexpr int kBatch = 10000;
    for (int from = 0; from < kInvoices; from += kBatch) {
      std::vector<zelvora::Facture> batch;
      for (int i = from; i < from + kBatch; ++i) {
        batch.push_back(zelvora::bench::largeStoreInvoice(i));
      }
      db->collection<zelvora::Facture>().putAll(batch);
    }
    db->close();
    return dir;
  }();
  return data;
}

// Drops the pages of the store in `data` from the page cache, as after the computer boots.
void dropStorePages(const std::filesystem::path& data) {
  const std::filesystem::path file =
      zelvora::store::localDatabaseFile(data / "Zelvora" / "Zelvora");
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  ::fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

void BM_StartUp_LargeStoreAndEmptyStore(benchmark::State& state) {
  const Program& app = programs().front();
  const std::filesystem::path stores[] = {emptyData(), largeData()};
  const char* names[] = {"empty", "large"};
  // Each store's first start walks it and leaves the record of its clean close.
  for (const auto& data : stores) runOnce(app.path, app.args, data);
  std::size_t first = 0;
  for (auto _ : state) {
    for (const bool cold : {false, true}) {
      for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t s = (first + i) % 2;
        if (cold) dropStorePages(stores[s]);
        processRuns()[std::string(cold ? "cold " : "warm ") + names[s]].push_back(
            runOnce(app.path, app.args, stores[s]));
      }
    }
    first = (first + 1) % 2;
    state.SetIterationTime(processRuns()["warm large"].back().firstPaint);
  }
}

BENCHMARK(BM_StartUp_LargeStoreAndEmptyStore)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(12);

void BM_StartUp_LinkedStoreAndNoRecord(benchmark::State& state) {
  const Program& app = programs().front();
  const std::filesystem::path data = largeData();
  const std::filesystem::path file =
      zelvora::store::localDatabaseFile(data / "Zelvora" / "Zelvora");
  // The record of the clean close (app/clean_close.h) and the backup's link.
  const std::filesystem::path record = file.string() + "-closed";
  const std::filesystem::path link = home() / "backup.mdb";
  // Leaves the record of its clean close.
  runOnce(app.path, app.args, data);
  std::size_t first = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < 2; ++i) {
      const bool linked = (first + i) % 2 == 0;
      if (linked) {
        std::filesystem::remove(link);
        std::filesystem::create_hard_link(file, link);
      } else {
        std::filesystem::remove(record);
      }
      processRuns()[linked ? "linked" : "no record"].push_back(runOnce(app.path, app.args, data));
    }
    first = (first + 1) % 2;
    state.SetIterationTime(processRuns()["linked"].back().seconds);
  }
}

BENCHMARK(BM_StartUp_LinkedStoreAndNoRecord)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(12);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    printStartUp();
    printLargeStore();
    printLinkedStore();
  }

 private:
  static std::vector<double> values(const std::vector<ProcessRun>& of, double ProcessRun::*field) {
    std::vector<double> out;
    for (const ProcessRun& run : of) out.push_back(run.*field * 1e3);
    return out;
  }

  static void printLargeStore() {
    auto& runs = processRuns();
    for (const char* name : {"warm empty", "warm large", "cold empty", "cold large"}) {
      if (runs[name].empty()) return;
    }
    const auto median = [&](const char* name, double ProcessRun::*field) {
      return medianOf(values(runs[name], field));
    };
    const double warmLarge = median("warm large", &ProcessRun::firstPaint);
    const double warmEmpty = median("warm empty", &ProcessRun::firstPaint);
    const double cpuLarge = median("warm large", &ProcessRun::processor);
    const double cpuEmpty = median("warm empty", &ProcessRun::processor);
    const double coldLarge = median("cold large", &ProcessRun::firstPaint);
    const double coldEmpty = median("cold empty", &ProcessRun::firstPaint);
    const double warmExitLarge = median("warm large", &ProcessRun::seconds);
    const double warmExitEmpty = median("warm empty", &ProcessRun::seconds);
    const double coldExitLarge = median("cold large", &ProcessRun::seconds);
    const double coldExitEmpty = median("cold empty", &ProcessRun::seconds);
    std::printf(
        "ratio StartUpLargeStore: warm first frame %.2f (median: 100,000 invoices %.1f ms / "
        "empty store %.1f ms; goal <= 1.15); warm processor time %.2f (%.1f ms / %.1f ms; goal "
        "<= 1.30); cold first frame %.2f (%.1f ms / %.1f ms; goal <= 1.50); to the exit, warm "
        "%.2f (%.1f ms / %.1f ms), cold %.2f (%.1f ms / %.1f ms)\n",
        warmLarge / warmEmpty, warmLarge, warmEmpty, cpuLarge / cpuEmpty, cpuLarge, cpuEmpty,
        coldLarge / coldEmpty, coldLarge, coldEmpty, warmExitLarge / warmExitEmpty,
        warmExitLarge, warmExitEmpty, coldExitLarge / coldExitEmpty, coldExitLarge,
        coldExitEmpty);
  }

  static void printLinkedStore() {
    auto& runs = processRuns();
    if (runs["linked"].empty() || runs["no record"].empty()) return;
    const auto median = [&](const char* name, double ProcessRun::*field) {
      return medianOf(values(runs[name], field));
    };
    const double linked = median("linked", &ProcessRun::seconds);
    const double unrecorded = median("no record", &ProcessRun::seconds);
    const double cpuLinked = median("linked", &ProcessRun::processor);
    const double cpuUnrecorded = median("no record", &ProcessRun::processor);
    std::printf(
        "ratio StartUpLinkedStore: to the exit %.2f (median: linked after a clean close %.1f ms / "
        "no record %.1f ms; goal <= 1.30); processor time %.2f (%.1f ms / %.1f ms)\n",
        linked / unrecorded, linked, unrecorded, cpuLinked / cpuUnrecorded, cpuLinked,
        cpuUnrecorded);
  }

  static void printStartUp() {
    const auto& runs = processRuns();
    auto app = runs.find("application");
    auto bare = runs.find("bare");
    auto text = runs.find("text");
    if (app == runs.end() || bare == runs.end() || text == runs.end() || app->second.empty() ||
        bare->second.empty() || text->second.empty()) {
      return;
    }
    const std::vector<double> appTimes = values(app->second, &ProcessRun::firstPaint);
    const std::vector<double> bareTimes = values(bare->second, &ProcessRun::firstPaint);
    const double appMedian = medianOf(appTimes);
    const double bareMedian = medianOf(bareTimes);
    const double textMedian = medianOf(values(text->second, &ProcessRun::firstPaint));
    const double appMin = *std::min_element(appTimes.begin(), appTimes.end());
    const double bareMin = *std::min_element(bareTimes.begin(), bareTimes.end());
    const double appProcessor = medianOf(values(app->second, &ProcessRun::processor));
    const double bareProcessor = medianOf(values(bare->second, &ProcessRun::processor));
    const double appExit = medianOf(values(app->second, &ProcessRun::seconds));
    const double bareExit = medianOf(values(bare->second, &ProcessRun::seconds));
    std::printf(
        "ratio StartUp: %.2f (first frame, median: application %.1f ms / bare window %.1f ms; "
        "goal <= 1.30); minimum: %.2f (%.1f ms / %.1f ms); processor time, median: %.2f "
        "(%.1f ms / %.1f ms); to the exit, median: %.2f (%.1f ms / %.1f ms)\n",
        appMedian / bareMedian, appMedian, bareMedian, appMin / bareMin, appMin, bareMin,
        appProcessor / bareProcessor, appProcessor, bareProcessor, appExit / bareExit, appExit,
        bareExit);
    std::printf(
        "text window: %.2f (first frame, median: one line of text %.1f ms / bare window %.1f "
        "ms); the application against it: %.2f\n",
        textMedian / bareMedian, textMedian, bareMedian, appMedian / textMedian);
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
