// Stored form against JSON text for the largest records: an invoice with 20
// item lines and a quote with catalogue entries, item lines and measures.
// Writing reuses one buffer sized by the estimate; a write that allocates
// anything is reported as an error. Reading is the database's reading of its
// own bytes (bounds checked, UTF-8 not checked again). Ends with the stored/JSON ratios.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "core/json.h"
#include "domain/store/devis_schema.h"
#include "domain/store/record_codec.h"
#include "domain/store/facture_schema.h"
#include "platform/objectdb/type_layout.h"

// Allocations of the whole program, counted to show that writing makes none.
namespace {
// The counter only grows, since the delete operators don't lower it. A stretch of code is measured
// by reading it before and after and taking the difference, as storedWrite does.
std::size_t gAllocations = 0;
}  // namespace

// Replaces the global allocator, so allocations made by the standard library and by the benchmark
// library in this binary are counted too, not only those of the codec.
void* operator new(std::size_t n) {
  ++gAllocations;
  // malloc(0) may return null, which would be thrown as bad_alloc below, while operator new must
  // give a usable pointer for size 0. Hence at least one byte is asked for.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Forwards to the counted form, so an array allocation raises the counter once.
void* operator new[](std::size_t n) { return operator new(n); }
// The memory came from malloc, so each replaced form of delete has to end in free. The sized forms
// ignore the size because free doesn't need it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace zelvora;

// Turns a property list into the offsets table the codec works with. The static size is read from
// the same layout object after its slots have been assigned, so both describe one layout.
objectdb::OffsetsTable layoutOf(const std::vector<objectdb::PropertySchema>& properties,
                                std::string_view name) {
  objectdb::TypeLayout layout;
  auto slots = layout.assign(properties, name);
  return objectdb::OffsetsTable(std::move(slots), layout.staticSize());
}

// The tables a database opened with R's collection would hand its codec.
template <class R>
struct Tables {
  objectdb::OffsetsTable table;
  objectdb::EmbeddedOffsets embedded;
  explicit Tables(const objectdb::CollectionSchema& schema)
      : table(layoutOf(schema.properties, schema.name)) {
    // Embedded types are registered under their schema name, next to the collection's own table.
    // The codec is handed both when it sizes, writes or reads a record.
    for (const auto& e : schema.embeddedSchemas)
      embedded.set(e.name, layoutOf(e.properties, e.name));
  }
};

// Wraps the vector in a shared list. Given `{}` it returns an empty list rather than a null one,
// which is why the builders below can push into the result at once. T has to be named by the
// caller, as it can't be deduced from braces.
template <class T>
record::RefList<T> listOf(std::vector<std::shared_ptr<T>> v) {
  return std::make_shared<std::vector<std::shared_ptr<T>>>(std::move(v));
}

// One fixed time for all date fields, so the encoded records don't depend on when the benchmark
// runs.
const DateTime kAt = DateTime::utc(2024, 3, 5, 9, 7, 12, 345);

ClientEmbedded client() {
  return {.id = 1712345678901,
          .apiObjetId = "aZ3kLm9QpR2sT4uV6wX8yB0cD1eF5gH7iJ9kL1mN",
          .structureId = 1712345000000,
          .nomComplet = "Awa Diallo",
          .email = "awa.diallo@example.org",
          .telephone = "+221 77 123 45 67",
          .clientType = ClientType::ENTREPRISE,
          .createAt = kAt,
          .updateAt = kAt};
}

UserAccountEmbedded seller() {
  UserAccountEmbedded u;
  u.id = 1712345000042;
  u.apiObjetId = "bY4jKn8PqS3tU5vW7xZ9aC1dE2fG6hI8jK0lM2nO";
  u.phone = "+221 78 765 43 21";
  u.structureId = 1712345000000;
  u.firstName = "Moussa";
  u.lastName = "Ndiaye";
  u.role = UserRole::EMPLOYER;
  u.color = "#3F51B5";
  u.createAt = kAt;
  u.updateAt = kAt;
  u.enabled = true;
  u.structureListIds = std::make_shared<std::vector<std::int64_t>>(
      std::vector<std::int64_t>{1712345000000, 1712345000001});
  return u;
}

// Builds one item line whose id, bar code, name, quantities and price vary with i. For i = 7: id
// 1712345100007, bar code 6001234100007, 4 selected, 73 remaining, price 14250.
EquipementEmbedded itemLine(int i) {
  EquipementEmbedded e;
  e.id = 1712345100000 + i;
  e.apiObjetId = "cX5iJm7OpR4sT6uV8wY0zB2cD3eF7gH9iJ1kL3mN";
  // Adding i to 100000 keeps the suffix at six digits, so the lines built here have bar codes of
  // the same length.
  e.codeBar = "6001234" + std::to_string(100000 + i);
  e.structureId = 1712345000000;
  e.fourniseurId = 1712345200000;
  // A new supplier object is made for each line, so the supplier is not shared between lines even
  // though its contents are equal.
  e.fourniseurUserAccount = std::make_shared<FourniseurEmbedded>(
      FourniseurEmbedded{.id = 1712345200000,
                         .apiObjetId = "dW6hIl6NoQ5rS7tU9vX1yA3bC4dE8fG0hI2jK4lM",
                         .phone = "+221 33 800 00 00",
                         .structureId = 1712345000000,
                         .nom = "Sahel Distribution",
                         .adresse = "Rue 10, Dakar"});
  e.name = "Article n\xC2\xB0" + std::to_string(i) + " \xE2\x80\x94 tissu wax 6 yards";
  // Cycles through 1, 2, 3, 4 as i grows.
  e.qteSelectionne = 1 + i % 4;
  e.qteInitial = 120;
  e.qteRestante = 80 - i;
  e.qteAlertStock = 10;
  e.category = "Tissus";
  // The literal is split because a hex escape takes every hex digit that follows it: in one piece,
  // the "c" and "e" of "pièce" would be read as part of \xA8.
  e.unite =
      "pi\xC3\xA8"
      "ce";
  e.prix = 12500.0 + i * 250;
  e.margeProduit = 20;
  e.equipementType = EquipementType::PRODUIT;
  e.createAt = kAt;
  e.updateAt = kAt;
  return e;
}

Facture invoice() {
  Facture f;
  f.id = 1712345300000;
  f.apiObjetId = "eV7gHk5MnP6qR8sT0uW2xZ4aB5cD9eF1gH3iJ5kL";
  f.structureId = 1712345000000;
  f.reference = "FAC-2024-000317";
  f.clientId = 1712345678901;
  f.vendeurId = 1712345000042;
  f.client = std::make_shared<ClientEmbedded>(client());
  f.vendeur = std::make_shared<UserAccountEmbedded>(seller());
  f.montantTotal = 310000;
  f.montantTotalHt = 262711.86;
  f.resteApayer = 110000;
  f.montantRecu = 200000;
  f.factureStatus = FactureStatus::AVANCES;
  f.payementType = PayementType::MOBILE;
  // The list must exist before the loop, which pushes through the pointer.
  f.equipements = listOf<EquipementEmbedded>({});
  for (int i = 0; i < 20; ++i) {
    f.equipements->push_back(std::make_shared<EquipementEmbedded>(itemLine(i)));
  }
  f.documentLiee = listOf<DocumentLieeEmbedded>({std::make_shared<DocumentLieeEmbedded>(
      DocumentLieeEmbedded{.id = 1712345400000,
                           .title = "Bon de livraison",
                           .urlLink = "https://files.example.org/uploads/bl-000317.jpg"})});
  // The two payments agree with the totals above: 310000 - 150000 leaves 160000, and 160000 -
  // 50000 leaves 110000, the value of resteApayer. Together they make the 200000 of montantRecu.
  f.payementHistorie = listOf<PayementHistorieEmbedded>(
      {std::make_shared<PayementHistorieEmbedded>(PayementHistorieEmbedded{.montantTotal = 310000,
                                                                           .montantPaye = 150000,
                                                                           .montantRestant = 160000,
                                                                           .payedAt = kAt}),
       std::make_shared<PayementHistorieEmbedded>(PayementHistorieEmbedded{.montantTotal = 310000,
                                                                           .montantPaye = 50000,
                                                                           .montantRestant = 110000,
                                                                           .payedAt = kAt})});
  f.createAt = kAt;
  f.updateAt = kAt;
  return f;
}

Devis quote() {
  Devis d;
  d.id = 1712345500000;
  d.apiObjetId = "fU8fGj4LmO7pQ9rS1tV3wY5zA6bC0dE2fG4hI6jK";
  d.structureId = 1712345000000;
  d.clientId = 1712345678901;
  d.label = "Robe de c\xC3\xA9r\xC3\xA9monie";
  d.reference = "DEV-2024-0042";
  d.description = "Robe longue, broderie main, doublure satin";
  d.noteClient = std::make_shared<std::vector<std::string>>(
      std::vector<std::string>{"Livraison avant le 20", "Manches trois-quarts"});
  d.client = std::make_shared<ClientEmbedded>(client());
  d.devisStatus = DevisStatus::NON_SIGNE;
  d.equipements = listOf<EquipementEmbedded>({});
  for (int i = 0; i < 5; ++i)
    d.equipements->push_back(std::make_shared<EquipementEmbedded>(itemLine(i)));
  // Filled completely before the catalogue loop, because each catalogue entry takes its own
  // StructureEmbedded copied from this one.
  StructureEmbedded s;
  s.id = 1712345000000;
  s.name = "Atelier Couture Sahel";
  s.currencyCode = "XOF";
  s.adresse = "Avenue Cheikh Anta Diop, Dakar";
  s.modelMesures = listOf<ModelMesureEmbedded>({});
  for (const char* t : {"Tour de poitrine", "Tour de taille", "Longueur de manche"}) {
    s.modelMesures->push_back(std::make_shared<ModelMesureEmbedded>(ModelMesureEmbedded{
        .titre = t, .valeurMin = 40, .valeurMax = 140, .clientSexe = ClientSexe::FEMME}));
  }
  s.categoryProduits = listOf<ModelCategoryEmbedded>({});
  for (const char* t : {"Tissus", "Mercerie", "Accessoires", "Pr\xC3\xAAt-\xC3\xA0-porter"}) {
    // The id uses the list's size before the push, so the four categories get ids ending in 0, 1,
    // 2 and 3.
    s.categoryProduits->push_back(std::make_shared<ModelCategoryEmbedded>(
        ModelCategoryEmbedded{.id = 1712345700000 + std::int64_t(s.categoryProduits->size()),
                              .structureId = 1712345000000,
                              .titre = t,
                              .categoryType = CategoryType::PRODUIT}));
  }
  d.catalogues = listOf<CatalogueEmbedded>({});
  for (int i = 0; i < 2; ++i) {
    d.catalogues->push_back(std::make_shared<CatalogueEmbedded>(CatalogueEmbedded{
        .id = 1712345600000 + i,
        .structureId = 1712345000000,
        .isPublic = true,
        .structure = std::make_shared<StructureEmbedded>(s),
        .label = "Mod\xC3\xA8le " + std::to_string(i),
        .urlsImages = std::make_shared<std::vector<std::string>>(
            std::vector<std::string>{"https://files.example.org/catalogue/a.jpg",
                                     "https://files.example.org/catalogue/b.jpg"}),
        .urlsImagesPatron = std::make_shared<std::vector<std::string>>(
            std::vector<std::string>{"https://files.example.org/catalogue/patron.jpg"})}));
  }
  d.mesures = listOf<MesureEmbedded>({});
  for (const char* t : {"Tour de poitrine", "Tour de taille", "Longueur de manche"}) {
    d.mesures->push_back(
        std::make_shared<MesureEmbedded>(MesureEmbedded{.titre = t, .valeur = 92.5}));
  }
  d.montantTotal = 185000;
  d.montantEquipement = 65000;
  d.montantMainOeuvre = 120000;
  d.createAt = kAt;
  d.updateAt = kAt;
  return d;
}

// Left without a general definition: a record type can be benchmarked only once it has a
// specialisation, and that must stand before the first use of tables for the type.
template <class R>
const Tables<R>& tables();
template <>
const Tables<Facture>& tables() {
  // Built on the first call and kept for the rest of the run. storedWrite makes that call before
  // it reads the allocation counter, so building the tables is not charged to the write.
  static const Tables<Facture> t(FactureSchema());
  return t;
}
template <>
const Tables<Devis>& tables() {
  static const Tables<Devis> t(DevisSchema());
  return t;
}

// Encodes a record the way storedWrite does, but into a buffer of its own. The estimate has to be
// an upper bound of the stored size, since the buffer is sized from it before anything is written.
template <class R>
std::vector<std::byte> encodeOnce(const R& r) {
  using Codec = store::RecordCodec<R, true>;
  const auto& t = tables<R>();
  std::vector<std::byte> buffer(std::size_t(Codec::estimateSize(r, t.table, t.embedded)));
  objectdb::RecordWriter w(buffer.data(), buffer.size(), t.table.staticSize());
  Codec::serialize(r, w, t.table, t.embedded);
  // Cuts the unused end of the estimate off, so that a reader sees exactly the record's bytes.
  buffer.resize(w.length());
  return buffer;
}

template <class R>
void storedWrite(benchmark::State& state, const R& r) {
  using Codec = store::RecordCodec<R, true>;
  const auto& t = tables<R>();
  // Allocated before the counter is read, and reused by every iteration.
  std::vector<std::byte> buffer(std::size_t(Codec::estimateSize(r, t.table, t.embedded)));
  std::size_t bytes = 0;
  const std::size_t before = gAllocations;
  for (auto _ : state) {
    // Estimated again inside the loop so that the cost of sizing is part of the timed write, and
    // any allocation it made would be counted. The record doesn't change, so the buffer sized
    // above still fits.
    const auto estimate = std::size_t(Codec::estimateSize(r, t.table, t.embedded));
    objectdb::RecordWriter w(buffer.data(), estimate, t.table.staticSize());
    Codec::serialize(r, w, t.table, t.embedded);
    bytes = w.length();
    // Together with the next line this makes the compiler treat the written bytes as used;
    // otherwise it could drop stores that nothing reads.
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  // Taken before the counters are filled in, because adding entries to state.counters can allocate
  // by itself. The figure is the total over all iterations, not an average.
  const std::size_t allocations = gAllocations - before;
  if (allocations != 0) state.SkipWithError("the stored write allocated memory");
  state.counters["bytes"] = double(bytes);
  state.counters["allocs"] = double(allocations);
  state.SetItemsProcessed(state.iterations());
}

template <class R>
void storedRead(benchmark::State& state, const R& r) {
  using Codec = store::RecordCodec<R, true>;
  const auto& t = tables<R>();
  // Encoded once outside the loop, so only reading is timed.
  const std::vector<std::byte> bytes = encodeOnce(r);
  for (auto _ : state) {
    // As the database reads what it stored: bounds checked, texts not checked again.
    const auto rd = objectdb::RecordReader::ownBytes(bytes);
    // The id is passed in beside the bytes, so the record must have one set. The decoded record is
    // a temporary destroyed at the end of the statement, and its destruction is therefore timed
    // too.
    benchmark::DoNotOptimize(Codec::deserialize(*r.id, rd, t.table, t.embedded));
  }
  state.SetItemsProcessed(state.iterations());
}

template <class R>
void jsonWrite(benchmark::State& state, const R& r) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Each iteration builds the JSON value and a new string and frees both, so this side pays for
    // its allocations, while the stored write reuses one buffer.
    const std::string text = record::toJson(r).dump();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = double(bytes);
  state.SetItemsProcessed(state.iterations());
}

template <class R>
void jsonRead(benchmark::State& state, const R& r) {
  const std::string text = record::toJson(r).dump();
  // Times both steps: parsing the text to a JSON value and turning that into a record.
  for (auto _ : state) benchmark::DoNotOptimize(record::fromJson<R>(Json::parse(text)));
  state.SetItemsProcessed(state.iterations());
}

// The record is built before the helper's timed loop and lives until the helper returns. The names
// of these functions matter: printRatios puts them together from type, form and direction, so a
// renamed one drops out of the ratios without an error.
void BM_FactureStoredWrite(benchmark::State& s) { storedWrite(s, invoice()); }
void BM_FactureStoredRead(benchmark::State& s) { storedRead(s, invoice()); }
void BM_FactureJsonWrite(benchmark::State& s) { jsonWrite(s, invoice()); }
void BM_FactureJsonRead(benchmark::State& s) { jsonRead(s, invoice()); }
void BM_DevisStoredWrite(benchmark::State& s) { storedWrite(s, quote()); }
void BM_DevisStoredRead(benchmark::State& s) { storedRead(s, quote()); }
void BM_DevisJsonWrite(benchmark::State& s) { jsonWrite(s, quote()); }
void BM_DevisJsonRead(benchmark::State& s) { jsonRead(s, quote()); }
BENCHMARK(BM_FactureStoredWrite);
BENCHMARK(BM_FactureStoredRead);
BENCHMARK(BM_FactureJsonWrite);
BENCHMARK(BM_FactureJsonRead);
BENCHMARK(BM_DevisStoredWrite);
BENCHMARK(BM_DevisStoredRead);
BENCHMARK(BM_DevisJsonWrite);
BENCHMARK(BM_DevisJsonRead);

// The console report, then records per second of each pair and their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours are used only when the output is a terminal, which keeps escape codes out of a file or
  // pipe.
  RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Leaves out aggregates such as mean and median, runs that ended in an error and runs
      // without a measured time, which would give a division by zero later. A stored write that
      // allocated is thus missing from the ratios.
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.real_accumulated_time <= 0)
        continue;
      // One iteration handles one record, so total time over iterations is seconds per record: 0.5
      // s for 1,000,000 iterations gives 0.0000005. With repetitions, the last one replaces those
      // before it.
      secondsPerRecord_[run.run_name.function_name] =
          run.real_accumulated_time / double(run.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void printRatios() const {
    std::printf("\nStored form against JSON text (records per second, ratio stored/JSON):\n");
    for (const char* type : {"Facture", "Devis"}) {
      const std::string t = std::string("BM_") + type;
      line(type, "write", t + "StoredWrite", t + "JsonWrite");
      line(type, "read", t + "StoredRead", t + "JsonRead");
      const double* sw = find(t + "StoredWrite");
      const double* sr = find(t + "StoredRead");
      const double* jw = find(t + "JsonWrite");
      const double* jr = find(t + "JsonRead");
      // All four times are needed. When a filter or an error has removed one, the round trip is
      // left out.
      if (sw && sr && jw && jr) {
        // Times are added, not rates. With stored 1 + 3 µs and JSON 4 + 12 µs, this prints
        // 250000/s, 62500/s and a ratio of 4.00.
        std::printf("  %-8s %-10s stored %12.0f/s  JSON %12.0f/s  ratio %6.2f\n", type,
                    "round trip", 1 / (*sw + *sr), 1 / (*jw + *jr), (*jw + *jr) / (*sw + *sr));
      }
    }
  }

 private:
  // Returns null when no usable run was recorded under the name. The pointer leads into the map
  // itself.
  const double* find(const std::string& name) const {
    auto it = secondsPerRecord_.find(name);
    return it == secondsPerRecord_.end() ? nullptr : &it->second;
  }
  // The ratio divides JSON time by stored time, which equals stored rate over JSON rate, so above
  // 1 the stored form is faster. At 2 µs against 10 µs it prints 500000/s, 100000/s and 5.00.
  void line(const char* type, const char* what, const std::string& stored,
            const std::string& json) const {
    const double* s = find(stored);
    const double* j = find(json);
    if (!s || !j) return;
    std::printf("  %-8s %-10s stored %12.0f/s  JSON %12.0f/s  ratio %6.2f\n", type, what, 1 / *s,
                1 / *j, *j / *s);
  }

  std::map<std::string, double> secondsPerRecord_;
};

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv; whatever remains is reported as unknown by the next
  // line and ends the program before any run.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Has to follow the run, since the reporter collects its times while the benchmarks are
  // reported.
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
