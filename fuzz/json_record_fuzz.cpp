// libFuzzer target: arbitrary bytes read as a backend reply of records (one record or a list
// of them) into several record types: invoices, quotes, tasks, catalogue entries, the site's
// settings and clients. The text is read with the nesting limit of every reply; a record may
// only fail to read with RecordReadError. A record that reads writes JSON that reads back to
// the same JSON, and stores and reads back the same.
//
// With ZELVORA_FUZZ_SEEDS=<dir> set, start-up writes the JSON of filled records into <dir> to
// begin a corpus (run once with -runs=0).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_text.h"
#include "domain/store/catalogue_schema.h"
#include "domain/store/client_schema.h"
#include "domain/store/devis_schema.h"
#include "domain/store/facture_schema.h"
#include "domain/store/goods_records.h"
#include "domain/store/site_config_schema.h"
#include "domain/store/tache_schema.h"

namespace {

using namespace zelvora;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

template <class R>
const test::Stored<R, true>& stored() {
  static const test::Stored<R, true> s;
  return s;
}

template <class R>
void readRecord(const Json& json) {
  std::optional<R> record;
  try {
    record = record::fromJson<R>(json);
  } catch (const record::RecordReadError&) {
    return;
  }
  if (!record) return;

  // Its own JSON reads back, and from then on reads and writes the same JSON. (The first
  // reading may still change it once: a null list element reads as an object left empty,
  // whose enumerations then read back with their defaults.)
  const auto readBack = [](const Json& json) {
    try {
      std::optional<R> back = record::fromJson<R>(json);
      if (!back) fail(std::string(R::kClassName) + ": its own JSON reads as no record");
      return record::toJson(*back);
    } catch (const record::RecordReadError& error) {
      fail(std::string(R::kClassName) + ": its own JSON does not read back: " + error.what() +
           "\n" + json.dump());
    }
    return Json();
  };
  const Json once = readBack(record::toJson(*record));
  const Json twice = readBack(once);
  if (twice != once) {
    fail(std::string(R::kClassName) + ": its own JSON reads back otherwise:\n" + once.dump() +
         "\n" + twice.dump());
  }

  // Stored and read back the same.
  std::vector<std::byte> bytes;
  try {
    bytes = stored<R>().write(*record);
  } catch (const objectdb::LimitError&) {
    return;  // above the limits of the stored format: refused, never cut
  }
  // Read back under the record's id, the key it is stored under (one of its own when none).
  R expected = *record;
  if (!expected.id) expected.id = 7;
  const std::string diff = test::storedDiff(expected, stored<R>().read(bytes, *expected.id));
  if (!diff.empty()) fail(std::string(R::kClassName) + ": stored, read back otherwise:\n" + diff);
}

void readRecords(const Json& json) {
  readRecord<Facture>(json);
  readRecord<Devis>(json);
  readRecord<Tache>(json);
  readRecord<Catalogue>(json);
  readRecord<SiteConfig>(json);
  readRecord<Client>(json);
}

template <class R>
void writeSeed(const std::filesystem::path& dir, const std::string& name, const R& r) {
  std::ofstream(dir / name) << record::toJson(r).dump();
}

void writeSeeds(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  writeSeed(dir, "facture", test::filled<Facture>());
  writeSeed(dir, "devis", test::filled<Devis>());
  writeSeed(dir, "tache", test::filled<Tache>());
  writeSeed(dir, "catalogue", test::filled<Catalogue>());
  writeSeed(dir, "site-config", test::filled<SiteConfig>());
  writeSeed(dir, "client", test::filled<Client>());
  // A sync reply: a list of records, some fields left out or null.
  std::ofstream(dir / "reply") << R"([{"id":1,"noteClient":["a",2,null,[3,{"b":true}]]},)"
                               << R"({"id":2,"label":"x","createAt":"2024-02-29T23:59:59.123Z"},)"
                               << R"(null,{"urlsImages":null,"prix":12.5}])";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("ZELVORA_FUZZ_SEEDS")) writeSeeds(dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Json json =
      parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (json.is_discarded()) return 0;
  if (json.is_array()) {
    for (const Json& element : json) readRecords(element);
  } else {
    readRecords(json);
  }
  return 0;
}
