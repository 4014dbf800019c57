// libFuzzer target: arbitrary bytes read as a stored Facture and as a stored
// Devis (the largest records, with copies nested in copies) through their
// codecs, laid out as the database lays them out. Reading may only fail with
// RangeError or FormatError, the whole record as each property on its own;
// a record that reads must write again within its estimate and read back
// the same, and the comparison a put makes with a stored object must take
// it for its own bytes again (and fail on the input only as a read does).
//
// With ZELVORA_FUZZ_SEEDS=<dir> set, start-up writes stored invoices and
// quotes into <dir> to begin a corpus (run once with -runs=0).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "domain/store/devis_schema.h"
#include "domain/store/facture_schema.h"
#include "domain/store/goods_records.h"

namespace {

using namespace zelvora;
using objectdb::FormatError;
using objectdb::RangeError;
using objectdb::RecordReader;

template <class R>
const test::Stored<R, true>& stored() {
  static const test::Stored<R, true> s;
  return s;
}

template <class R>
void readAndWriteAgain(const std::uint8_t* data, std::size_t size) {
  const auto& s = stored<R>();
  using Codec = typename test::Stored<R, true>::Codec;
  std::optional<R> record;
  try {
    const RecordReader rd(data, size);
    record = Codec::deserialize(7, rd, s.table, s.embedded);
  } catch (const RangeError&) {
  } catch (const FormatError&) {
  }
  for (std::size_t id = 0; id < Codec::kProperties.size(); ++id) {
    try {
      const RecordReader rd(data, size);
      Codec::deserializeProp(rd, int(id), s.table[id], s.embedded);
    } catch (const RangeError&) {
    } catch (const FormatError&) {
    }
  }
  if (!record) return;
  try {
    const std::span<const std::byte> input(reinterpret_cast<const std::byte*>(data), size);
    Codec::storedAs(*record, RecordReader::ownBytes(input), s.table, s.embedded);
  } catch (const RangeError&) {
  } catch (const FormatError&) {
  }

  std::vector<std::byte> bytes;
  try {
    bytes = s.write(*record);
  } catch (const objectdb::LimitError&) {
    return;  // null list entries read back as whole objects: they may outgrow the format
  }
  const std::string diff = test::storedDiff(*record, s.read(bytes, 7));
  if (!diff.empty()) {
    std::fprintf(stderr, "written again, read back otherwise:\n%s", diff.c_str());
    std::abort();
  }
  if (!Codec::storedAs(*record, RecordReader::ownBytes(bytes), s.table, s.embedded)) {
    std::fprintf(stderr, "written again, not taken for its own bytes\n");
    std::abort();
  }
}

template <class R>
void writeSeed(const std::filesystem::path& dir, const std::string& name, const R& r) {
  const auto bytes = stored<R>().write(r);
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void writeSeeds(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  Facture f = test::filled<Facture>();
  for (int i = 0; i < 18; ++i) {
    f.equipements->push_back(
        std::make_shared<EquipementEmbedded>(test::filled<EquipementEmbedded>(10 + i)));
  }
  f.payementHistorie->push_back(nullptr);
  writeSeed(dir, "facture-full", f);
  writeSeed(dir, "facture-empty", Facture{});
  writeSeed(dir, "facture-receipt", Facture{.reference = "R-1", .depositaire = f.vendeur});
  Devis d = test::filled<Devis>();
  d.noteClient->push_back("");
  writeSeed(dir, "devis-full", d);
  writeSeed(dir, "devis-empty", Devis{});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("ZELVORA_FUZZ_SEEDS")) writeSeeds(dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  readAndWriteAgain<Facture>(data, size);
  readAndWriteAgain<Devis>(data, size);
  return 0;
}
