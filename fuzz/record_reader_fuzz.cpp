// libFuzzer target: arbitrary bytes read as a stored object of a type with
// every stored type, an embedded object and an object list (whose elements
// embed one more level). Reading may only fail with RangeError or
// FormatError; whatever reads back must write again within its estimate and
// read back equal. The raw input is also written as a text, which must store
// within the estimate as valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/objectdb/object_db_error.h"
#include "platform/objectdb/record_reader.h"
#include "platform/objectdb/record_writer.h"
#include "platform/objectdb/utf8_text.h"

namespace {

using namespace zelvora::objectdb;

void check(bool ok) {
  if (!ok) std::abort();
}

// Leaf: bool 2, double 3; S = 11.
struct Leaf {
  std::optional<bool> flag;
  std::optional<double> amount;
  bool operator==(const Leaf& o) const {
    return flag == o.flag && (amount.has_value() == o.amount.has_value()) &&
           (!amount || *amount == *o.amount);
  }
};
const OffsetsTable kLeaf({2, 3}, 11);

// Part: string 2, long 5, stringList 13, object(Leaf) 16; S = 19.
struct Part {
  std::optional<std::string> name;
  std::optional<std::int64_t> qty;
  std::optional<std::vector<std::string>> notes;
  std::optional<Leaf> leaf;
  bool operator==(const Part& o) const = default;
};
const OffsetsTable kPart({2, 5, 13, 16}, 19);

// Outer: bool 2, long 3, double 11, dateTime 19, string 27, object 30,
// stringList 33, longList 36, objectList 39; S = 42.
struct Outer {
  std::optional<bool> b;
  std::optional<std::int64_t> l;
  std::optional<double> d;
  std::optional<std::int64_t> t;
  std::optional<std::string> s;
  std::optional<Part> o;
  std::optional<std::vector<std::string>> sl;
  std::optional<std::vector<std::int64_t>> ll;
  std::optional<std::vector<std::optional<Part>>> ol;
  bool operator==(const Outer& x) const {
    return b == x.b && l == x.l && (d.has_value() == x.d.has_value()) && (!d || *d == *x.d) &&
           t == x.t && s == x.s && o == x.o && sl == x.sl && ll == x.ll && ol == x.ol;
  }
};
const OffsetsTable kOuter({2, 3, 11, 19, 27, 30, 33, 36, 39}, 42);

Leaf readLeaf(const RecordReader& r) { return {r.readBool(kLeaf[0]), r.readDouble(kLeaf[1])}; }

Part readPart(const RecordReader& r) {
  Part p{r.readString(kPart[0]), r.readLong(kPart[1]), r.readStringList(kPart[2]), std::nullopt};
  if (auto leaf = r.readObject(kPart[3])) p.leaf = readLeaf(*leaf);
  return p;
}

Outer readOuter(const RecordReader& r) {
  Outer x;
  x.b = r.readBool(kOuter[0]);
  x.l = r.readLong(kOuter[1]);
  x.d = r.readDouble(kOuter[2]);
  x.t = r.readDateTime(kOuter[3]);
  x.s = r.readString(kOuter[4]);
  if (auto o = r.readObject(kOuter[5])) x.o = readPart(*o);
  x.sl = r.readStringList(kOuter[6]);
  x.ll = r.readLongList(kOuter[7]);
  if (auto list = r.readObjectList(kOuter[8])) {
    x.ol.emplace();
    list->forEach([&](std::size_t, const std::optional<RecordReader>& el) {
      x.ol->push_back(el ? std::optional<Part>(readPart(*el)) : std::nullopt);
    });
  }
  return x;
}

std::size_t textEstimate(const std::string& s) { return 3 + 3 * utf8::utf16Length(s); }
std::size_t listEstimate(const std::vector<std::string>& l) {
  std::size_t n = 3 + 3 * l.size();
  for (const auto& s : l) n += 3 * utf8::utf16Length(s);
  return n;
}
std::size_t partEstimate(const Part& p) {
  std::size_t n = kPart.staticSize();
  if (p.name) n += textEstimate(*p.name);
  if (p.notes) n += listEstimate(*p.notes);
  if (p.leaf) n += 3 + kLeaf.staticSize();
  return n;
}
std::size_t outerEstimate(const Outer& x) {
  std::size_t n = kOuter.staticSize();
  if (x.s) n += textEstimate(*x.s);
  if (x.o) n += 3 + partEstimate(*x.o);
  if (x.sl) n += listEstimate(*x.sl);
  if (x.ll) n += 3 + 8 * x.ll->size();
  if (x.ol) {
    n += 3 + 3 * x.ol->size();
    for (const auto& p : *x.ol) n += p ? partEstimate(*p) : 0;
  }
  return n;
}

void writePart(const Part& p, RecordWriter& w) {
  w.writeString(kPart[0], p.name);
  w.writeLong(kPart[1], p.qty);
  if (p.notes) {
    w.writeStringList(kPart[2], *p.notes);
  } else {
    w.writeNull(kPart[2]);
  }
  w.writeObject(kPart[3], p.leaf, kLeaf, [](const Leaf& l, RecordWriter& lw) {
    lw.writeBool(kLeaf[0], l.flag);
    lw.writeDouble(kLeaf[1], l.amount);
  });
}

void writeOuter(const Outer& x, RecordWriter& w) {
  w.writeBool(kOuter[0], x.b);
  w.writeLong(kOuter[1], x.l);
  w.writeDouble(kOuter[2], x.d);
  w.writeDateTime(kOuter[3], x.t);
  w.writeString(kOuter[4], x.s);
  w.writeObject(kOuter[5], x.o, kPart, writePart);
  if (x.sl) {
    w.writeStringList(kOuter[6], *x.sl);
  } else {
    w.writeNull(kOuter[6]);
  }
  if (x.ll) {
    w.writeLongList(kOuter[7], *x.ll);
  } else {
    w.writeNull(kOuter[7]);
  }
  if (x.ol) {
    w.writeObjectList(kOuter[8], *x.ol, kPart, writePart);
  } else {
    w.writeNull(kOuter[8]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const std::byte*>(data);
  std::optional<Outer> outer;
  try {
    const RecordReader r(bytes, size);
    outer = readOuter(r);
    // Slots anywhere, as a damaged table might give them.
    for (std::size_t i = 0; i + 2 <= size && i < 16; i += 2) {
      const std::uint32_t slot = std::uint32_t(data[i]) | std::uint32_t(data[i + 1]) << 8;
      try {
        (void)r.readLong(slot);
        (void)r.readBool(slot);
        if (auto s = r.readStringView(slot)) check(utf8::isValid(*s));
        (void)r.readStringList(slot);
        if (auto o = r.readObject(slot)) (void)readPart(*o);
      } catch (const RangeError&) {
      } catch (const FormatError&) {
      }
    }
  } catch (const RangeError&) {
  } catch (const FormatError&) {
  }

  if (outer) {
    // What was read writes again within its estimate and reads back equal.
    const std::size_t estimate = outerEstimate(*outer);
    std::vector<std::byte> area(estimate);
    RecordWriter w(area.data(), area.size(), kOuter.staticSize());
    writeOuter(*outer, w);
    check(w.length() <= estimate);
    check(readOuter(RecordReader(area.data(), w.length())) == *outer);
  }

  // The raw bytes as a text: stored as valid UTF-8 within the estimate.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t estimate = 5 + 3 + 3 * utf8::utf16Length(text);
  std::vector<std::byte> area(estimate);
  RecordWriter w(area.data(), area.size(), 5);
  w.writeString(2, text);
  const auto stored = RecordReader(area.data(), w.length()).readStringView(2);
  check(stored && utf8::isValid(*stored));
  if (utf8::isValid(text)) check(*stored == text);
  return 0;
}
