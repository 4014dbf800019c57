// A note of many list lines (a long checklist) through what the note form
// does with it: load the stored text into a document, convert it back to
// operations, and write the text to save. The time per line should stay flat
// from 10,000 to 100,000 lines (the 100,000-line note is about 7 MB).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextDocument>
#include <string>

#include "core/json.h"
#include "platform/rich_text/delta_document.h"

namespace zelvora {
namespace {

// One checklist, a few of its lines indented, each with a bold word: about
// 70 bytes of stored text per line.
std::string listNote(int lines) {
  static const char* const kinds[] = {"unchecked", "checked"};
  Json operations = Json::array();
  for (int i = 0; i < lines; ++i) {
    operations.push_back({{"insert", "Ligne " + std::to_string(i) + " "}});
    operations.push_back({{"insert", "article"}, {"attributes", {{"bold", true}}}});
    Json line = {{"list", kinds[i % 3 == 0 ? 1 : 0]}};
    if (i % 10 == 9) line["indent"] = 1;
    operations.push_back({{"insert", "\n"}, {"attributes", line}});
  }
  return operations.dump();
}

void BM_LoadConvertSaveListNote(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string stored = listNote(lines);
  for (auto _ : state) {
    QTextDocument document;
    if (!delta::loadDocument(stored, document)) state.SkipWithError("unreadable note");
    const Json operations = delta::toOperations(document);
    std::string saved = operations.dump(-1, ' ', false, Json::error_handler_t::replace);
    benchmark::DoNotOptimize(saved);
  }
  state.SetComplexityN(lines);
  state.counters["bytes"] = static_cast<double>(stored.size());
  state.counters["us_per_line"] = benchmark::Counter(
      static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate |
                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadConvertSaveListNote)
    ->Arg(4'000)
    ->Arg(10'000)
    ->Arg(40'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace zelvora

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
