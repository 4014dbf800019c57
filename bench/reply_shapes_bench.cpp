// Replies of every shape at three sizes, read as a pull reads a list of
// clients (the list reader with the client's limits) and as a sign-in reads
// one record (the single-record reader, the bulk under one key of the record):
// valid records, huge numbers, long exponents, a reply cut short, lists and
// objects where texts are due, deep nests, many tiny records.
// Ends with "spread <reader>/<shape>: slowest / fastest processor time per
// byte" over the three sizes, whose goal is 2 at most: a reading in time
// proportional to its bytes. Run with --benchmark_repetitions=3 on a busy
// machine: the least of each size counts.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json_list_reader.h"
#include "domain/models/client.h"
#include "domain/providers/reply_limits.h"

namespace {

using namespace zelvora;

struct Shape {
  const char* name;
  std::function<std::string(int)> piece;  // the i-th record
  const char* singleKey;                  // where the single record holds the bulk
  bool cutShort = false;
};

std::string client(int i) {
  const std::string n = std::to_string(i);
  return R"({"id":)" + std::to_string(1712345678901 + i) +
         R"(,"apiObjetId":"aZ3kLm9QpR2sT4uV6wX8yB0cD1eF5gH7iJ9kL1mN","structureId":1712345000000,)"
         R"("nomComplet":"Client n°)" + n + R"( Diallo","email":"client)" + n +
         R"(@example.org","telephone":"+221 77 )" + n +
         R"(","clientType":"PARTICULIER","createAt":"2024-03-05T09:07:00.000Z",)"
         R"("updateAt":"2024-03-06T10:00:00.000Z","deleteAt":null})";
}

std::string nested(int depth) {
  return std::string(std::size_t(depth), '[') + "1" + std::string(std::size_t(depth), ']');
}

const std::vector<Shape>& shapes() {
  static const std::vector<Shape> all = {
      {"ValidRecords", client, "junk"},
      {"HugeNumbers",
       [](int i) {
         return R"({"id":)" + std::to_string(i) +
                R"(,"junk":[1.5,-2.25,3e10,12345678901234567890123,1.7976931348623157e308,1e308],)"
                R"("nomComplet":"n"})";
       },
       "junk"},
      {"LongExponents",
       [](int i) {
         return R"({"id":)" + std::to_string(i) +
                R"(,"junk":[1e-1000000,0E+1000000,2.5e-0000003,-7E-9999999],"nomComplet":"n"})";
       },
       "junk"},
      {"CutShort", client, "junk", true},
      {"WrongTypes",
       [](int i) {
         return R"({"id":)" + std::to_string(i) +
                R"(,"nomComplet":[["a",1,1e308],{"b":[2,"c"]}],"email":{"x":[1e-1000000]},)"
                R"("structureId":[3]})";
       },
       "nomComplet"},
      {"DeepNests",
       [](int i) { return R"({"id":)" + std::to_string(i) + R"(,"nomComplet":)" + nested(120) + "}"; },
       "nomComplet"},
      {"TinyRecords", [](int i) { return R"({"id":)" + std::to_string(i) + "}"; }, "junk"},
  };
  return all;
}

constexpr std::size_t kSizes[] = {std::size_t{128} << 10, std::size_t{1} << 20,
                                  std::size_t{8} << 20};

// `size` bytes or a little more of the shape's records, as a list or as one
// record holding them under its key; cut in the middle of the last one when
// the shape says so.
std::string reply(const Shape& shape, std::size_t size, bool single) {
  std::string text = single ? std::string(R"({"id":1,"email":"a@b",")") + shape.singleKey + "\":[" : "[";
  for (int i = 0; text.size() < size; ++i) text += (i ? "," : "") + shape.piece(i);
  if (shape.cutShort) {
    text.resize(text.size() - 20);
  } else {
    text += single ? "]}" : "]";
  }
  return text;
}

void readList(benchmark::State& state, const std::string& text) {
  const JsonListLimits limits = replyRecordLimits<Client>();
  for (auto _ : state) {
    bool isList = false;
    std::size_t handed = 0;
    const bool read = readJsonList(
        text, limits, [&](Json&& e, std::size_t) { handed += e.size(); },
        [&](std::optional<std::int64_t>, JsonRefusal) {}, isList);
    benchmark::DoNotOptimize(read);
    benchmark::DoNotOptimize(handed);
  }
}

void readSingle(benchmark::State& state, const std::string& text) {
  const JsonListLimits limits = replyRecordLimits<Client>();
  for (auto _ : state) {
    Json out;
    benchmark::DoNotOptimize(readJsonValue(text, &limits, out));
  }
}

// Prints the spread of processor time per byte over the sizes of each reader
// and shape, the least of each size's repetitions taken.
class SpreadReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      const auto bytes = r.counters.find("bytes");
      if (bytes == r.counters.end()) continue;
      // "<reader>/<shape>/<size>..."
      const std::string name = r.benchmark_name();
      const std::size_t shapeEnd = name.find('/', name.find('/') + 1);
      const std::string size = name.substr(shapeEnd + 1, name.find('/', shapeEnd + 1) - shapeEnd - 1);
      const double perByte = r.GetAdjustedCPUTime() / bytes->second.value;
      double& least = perByte_[name.substr(0, shapeEnd)][size];
      least = least > 0 ? std::min(least, perByte) : perByte;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, sizes] : perByte_) {
      const auto [least, most] = std::minmax_element(
          sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
      std::printf("spread %s: %.2f (%.2f to %.2f ns a byte)\n", name.c_str(),
                  most->second / least->second, least->second * 1e6, most->second * 1e6);
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> perByte_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const Shape& shape : shapes()) {
    for (const std::size_t size : kSizes) {
      for (const bool single : {false, true}) {
        const std::string name = std::string(single ? "Single/" : "List/") + shape.name + "/" +
                                 std::to_string(size >> 10) + "KiB";
        auto text = std::make_shared<std::string>(reply(shape, size, single));
        benchmark::RegisterBenchmark(name.c_str(),
                                     [text, single](benchmark::State& state) {
                                       if (single) {
                                         readSingle(state, *text);
                                       } else {
                                         readList(state, *text);
                                       }
                                       state.SetBytesProcessed(
                                           std::int64_t(state.iterations() * text->size()));
                                       state.counters["bytes"] = double(text->size());
                                     })
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  SpreadReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
