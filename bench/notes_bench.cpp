// A note of many list lines (a long checklist, a long numbered list) through
// what the note form does with it: load the stored text into a document,
// convert it back to operations, and write the text to save; and a numbered
// one laid out as the notes page shows it. The time per line should stay flat
// from 4,000 to 100,000 lines (the 100,000-line note is about 7 MB).
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>
#include <string>

#include "core/json.h"
#include "platform/rich_text/delta_document.h"

namespace zelvora {
namespace {

// One checklist (or numbered list), a few of its lines indented, each with a
// bold word: about 70 bytes of stored text per line.
std::string listNote(int lines, bool numbered) {
  static const char* const kinds[] = {"unchecked", "checked"};
  Json operations = Json::array();
  for (int i = 0; i < lines; ++i) {
    operations.push_back({{"insert", "Ligne " + std::to_string(i) + " "}});
    operations.push_back({{"insert", "article"}, {"attributes", {{"bold", true}}}});
    Json line = {{"list", numbered ? "ordered" : kinds[i % 3 == 0 ? 1 : 0]}};
    if (i % 10 == 9) line["indent"] = 1;
    operations.push_back({{"insert", "\n"}, {"attributes", line}});
  }
  return operations.dump();
}

void countPerLine(benchmark::State& state, int lines) {
  state.SetComplexityN(lines);
  state.counters["us_per_line"] = benchmark::Counter(
      static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate |
                                      benchmark::Counter::kInvert);
}

void loadConvertSave(benchmark::State& state, bool numbered) {
  const int lines = static_cast<int>(state.range(0));
  const std::string stored = listNote(lines, numbered);
  for (auto _ : state) {
    QTextDocument document;
    if (!delta::loadDocument(stored, document)) state.SkipWithError("unreadable note");
    const Json operations = delta::toOperations(document);
    std::string saved = operations.dump(-1, ' ', false, Json::error_handler_t::replace);
    benchmark::DoNotOptimize(saved);
  }
  countPerLine(state, lines);
  state.counters["bytes"] = static_cast<double>(stored.size());
}

void BM_LoadConvertSaveListNote(benchmark::State& state) { loadConvertSave(state, false); }
void BM_LoadConvertSaveNumberedNote(benchmark::State& state) { loadConvertSave(state, true); }

// The numbered note laid out at a card's width, as the notes page shows it: a
// numbered list's numbers are part of its layout.
void BM_LoadLayOutNumberedNote(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string stored = listNote(lines, true);
  for (auto _ : state) {
    QTextDocument document;
    if (!delta::loadDocument(stored, document)) state.SkipWithError("unreadable note");
    document.setTextWidth(400);
    benchmark::DoNotOptimize(document.documentLayout()->documentSize());
  }
  countPerLine(state, lines);
}

// Each size once, three times over, and the growth with the number of lines.
void lineCounts(benchmark::internal::Benchmark* b) {
  for (const int lines : {4'000, 10'000, 20'000, 40'000, 100'000}) b->Arg(lines);
  b->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(3)
      ->ReportAggregatesOnly(true)
      ->Complexity(benchmark::oN);
}
BENCHMARK(BM_LoadConvertSaveListNote)->Apply(lineCounts);
BENCHMARK(BM_LoadConvertSaveNumberedNote)->Apply(lineCounts);
BENCHMARK(BM_LoadLayOutNumberedNote)->Apply(lineCounts);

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
