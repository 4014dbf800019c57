/*
 * Checks the binary record format from both sides: objects are written through RecordWriter into a
 * byte buffer, read back through RecordReader, and compared with hand-built byte strings. An
 * object starts with its static size in two little-endian bytes, followed by slots at fixed
 * positions. Numbers sit in their slots, while texts, lists and embedded objects sit behind the
 * static section and are reached through a 3-byte offset, where 0 means null. Damaged bytes have
 * to end in a typed error, and writes beyond the format's limits or the buffer have to be refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "item_records.h"
#include "platform/objectdb/object_db_error.h"
#include "platform/objectdb/record_reader.h"
#include "platform/objectdb/record_writer.h"
#include "platform/objectdb/stored_type.h"
#include "platform/objectdb/utf8_text.h"

namespace zelvora::objectdb {
namespace {

using Bytes = std::vector<std::byte>;

// Takes ints so that tables can mix literals, characters and computed sizes. A value above 255
// would lose its high bits in the cast, so sizes passed in must fit one byte.
Bytes hex(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) b.push_back(std::byte(v));
  return b;
}

// Built from pointer and size, so zero bytes and invalid UTF-8 come through unchanged.
std::string text(const Bytes& b) {
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// Runs a write of one object into a buffer of the given capacity; returns its bytes.
template <class F>
Bytes writeObject(std::uint32_t staticSize, F&& fill, std::size_t capacity = 4096) {
  // The area starts as 0xAA rather than zero, so a byte the writer forgets to set shows up in a
  // comparison or as a wild offset instead of passing for a null.
  Bytes area(capacity, std::byte{0xAA});
  RecordWriter w(area.data(), area.size(), staticSize);
  fill(w);
  // Only the part the writer reports as used is kept, so the size of the result is itself a
  // checked value.
  area.resize(w.length());
  return area;
}

// The layout of every stored type in one static section, as a table would give it.
struct Slots {
  // Slot positions follow from the widths: a bool takes 1 byte, a long, double or date 8, and an
  // offset 3. The long at 3 therefore ends at 11, where the double begins, and the last offset at
  // 39 ends at 42, the static size.
  std::uint32_t b = 2, l = 3, d = 11, t = 19, s = 27, o = 30, sl = 33, ll = 36, ol = 39;
  std::uint32_t size = 42;
};

TEST(StoredObject, WritesTheDocumentedExampleBytes) {
  const Bytes ab = writeObject(13, [](RecordWriter& w) {
    w.writeString(2, "ab");
    w.writeLong(5, 7);
  });
  // Read in order: static size 13, offset 13 for the text, the long 7 in eight bytes, then at 13
  // the length 2 and the two letters, 18 bytes in all.
  EXPECT_EQ(ab, hex({0x0D, 0, 0x0D, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0x61, 0x62}));
  // The size estimate allows 3 bytes for the length and 3 for each UTF-16 unit on top of the
  // static 13. It gives 22 here, above the 18 bytes really used.
  EXPECT_EQ(3 + 3 * utf8::utf16Length("ab") + 13, 22u);

  const Bytes none = writeObject(13, [](RecordWriter& w) {
    w.writeString(2, std::optional<std::string>());
    w.writeLong(5, 7);
  });
  // A null text leaves offset 0 and appends nothing, so the object ends with its static section at
  // 13 bytes.
  EXPECT_EQ(none, hex({0x0D, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(StoredObject, AllNullObjectIsItsStaticSectionWithNullMarkers) {
  const Slots s;
  const Bytes b = writeObject(s.size, [&](RecordWriter& w) {
    w.writeBool(s.b, std::nullopt);
    w.writeLong(s.l, std::nullopt);
    w.writeDouble(s.d, std::nullopt);
    w.writeDateTime(s.t, std::nullopt);
    w.writeString(s.s, std::optional<std::string>());
    w.writeNull(s.o);
    w.writeStringList(s.sl, std::shared_ptr<std::vector<std::string>>());
    w.writeLongList(s.ll, std::shared_ptr<std::vector<std::int64_t>>());
    w.writeNull(s.ol);
  });
  // An assertion rather than an expectation, because the lines below index into the bytes and
  // would run past a shorter buffer.
  ASSERT_EQ(b.size(), s.size);
  EXPECT_EQ(b[s.b], std::byte{0});
  // The lowest 64-bit integer in little-endian order, shared by longs and dates as their null
  // marker. That value cannot be told from null in a single slot.
  const Bytes longNull = hex({0, 0, 0, 0, 0, 0, 0, 0x80});
  // A quiet NaN with the sign bit set, 0xFFF8000000000000 in little-endian order.
  const Bytes nanNull = hex({0, 0, 0, 0, 0, 0, 0xF8, 0xFF});
  EXPECT_EQ(Bytes(b.begin() + s.l, b.begin() + s.l + 8), longNull);
  EXPECT_EQ(Bytes(b.begin() + s.t, b.begin() + s.t + 8), longNull);
  EXPECT_EQ(Bytes(b.begin() + s.d, b.begin() + s.d + 8), nanNull);
  for (std::uint32_t slot : {s.s, s.o, s.sl, s.ll, s.ol}) {
    EXPECT_EQ(Bytes(b.begin() + slot, b.begin() + slot + 3), hex({0, 0, 0})) << slot;
  }

  const RecordReader r(b);
  EXPECT_EQ(r.readBool(s.b), std::nullopt);
  EXPECT_EQ(r.readLong(s.l), std::nullopt);
  // The raw read hands back the marker itself where the normal read turns it into an empty
  // optional.
  EXPECT_EQ(r.readLongRaw(s.l), kNullLong);
  EXPECT_EQ(r.readDouble(s.d), std::nullopt);
  EXPECT_EQ(r.readDateTime(s.t), std::nullopt);
  EXPECT_EQ(r.readString(s.s), std::nullopt);
  EXPECT_FALSE(r.readObject(s.o).has_value());
  EXPECT_EQ(r.readStringList(s.sl), std::nullopt);
  EXPECT_EQ(r.readLongList(s.ll), std::nullopt);
  EXPECT_FALSE(r.readObjectList(s.ol).has_value());
}

TEST(StoredObject, EveryTypeRoundTrips) {
  const Slots s;
  const std::uint32_t inner = 13;  // embedded layout: string at 2, long at 5
  // The table carries the slot positions and static size of the embedded type; they must agree
  // with the slots writeInner uses, or the inner object would be read at the wrong places.
  OffsetsTable innerTable({2, 5}, inner);
  // Receives the pair itself although the values are shared pointers, so null elements have to be
  // dealt with before this is called.
  auto writeInner = [](const std::pair<std::string, std::int64_t>& v, RecordWriter& w) {
    w.writeString(2, v.first);
    w.writeLong(5, v.second);
  };
  using Inner = std::shared_ptr<std::pair<std::string, std::int64_t>>;
  const Inner one = std::make_shared<std::pair<std::string, std::int64_t>>("nested é", -3);
  const std::vector<Inner> list = {one, nullptr,
                                   std::make_shared<std::pair<std::string, std::int64_t>>("", 9)};
  const std::vector<std::string> texts = {"a", "", "😀 emoji", "€uro"};
  const std::vector<std::int64_t> longs = {1, kNullLong, -7};

  const Bytes b = writeObject(s.size, [&](RecordWriter& w) {
    w.writeBool(s.b, true);
    w.writeLong(s.l, -42);
    w.writeDouble(s.d, 3.25);
    w.writeDateTime(s.t, DateTime::utc(2024, 3, 5, 9, 7, 0, 0, 12));
    w.writeString(s.s, "");
    w.writeObject(s.o, one, innerTable, writeInner);
    w.writeStringList(s.sl, texts);
    w.writeLongList(s.ll, longs);
    w.writeObjectList(s.ol, list, innerTable, writeInner);
  });

  const RecordReader r(b);
  EXPECT_EQ(r.readBool(s.b), true);
  EXPECT_EQ(r.readLong(s.l), -42);
  EXPECT_EQ(r.readDouble(s.d), 3.25);
  // The read gives microseconds since the epoch as a number, so the expected date is converted
  // before comparing.
  EXPECT_EQ(r.readDateTime(s.t),
            DateTime::utc(2024, 3, 5, 9, 7, 0, 0, 12).microsecondsSinceEpoch());
  EXPECT_EQ(r.readString(s.s), std::string());  // empty text is not null
  auto obj = r.readObject(s.o);
  ASSERT_TRUE(obj);
  EXPECT_EQ(obj->readString(2), "nested é");
  EXPECT_EQ(obj->readLong(5), -3);
  EXPECT_EQ(r.readStringList(s.sl), texts);
  EXPECT_EQ(r.readLongList(s.ll), longs);  // the marker stays a value in a long list
  auto ol = r.readObjectList(s.ol);
  ASSERT_TRUE(ol);
  ASSERT_EQ(ol->size(), 3u);
  std::vector<std::string> seen;
  // A null element arrives as an empty optional and still takes its place in the order, which is
  // why the result has three entries.
  ol->forEach([&](std::size_t, const std::optional<RecordReader>& el) {
    seen.push_back(el ? *el->readString(2) + "/" + std::to_string(*el->readLong(5)) : "null");
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"nested é/-3", "null", "/9"}));

  // Views into the same bytes, not copies.
  EXPECT_GE(obj->bytes().data(), b.data());
  EXPECT_LE(obj->bytes().data() + obj->bytes().size(), b.data() + b.size());
}

TEST(StoredObject, NullElementOfATextListReadsAsEmptyText) {
  Bytes b = writeObject(5, [](RecordWriter& w) {
    w.writeStringList(2, std::vector<std::string>{"x", "y"});
  });
  // Entry of the second element set to 0 (a null element), its byte dropped.
  b[5 + 3 + 3] = std::byte{0};
  b.pop_back();
  // List entries hold the text length plus one: "y" has entry 2, and 0 stands for null. The
  // entries start at 8, after the 5 static bytes and the 3-byte count, so the second one is at 11.
  // The reader gives a plain string for each element and has no way to report the null.
  EXPECT_EQ(RecordReader(b).readStringList(2), (std::vector<std::string>{"x", ""}));
}

TEST(StoredObject, BoolAndDoubleReadingRules) {
  // Only 1 and 2 carry a value; 0 is the written null, and unknown bytes such as 3 or 255 also
  // read as null instead of failing.
  const struct {
    int byte;
    std::optional<bool> value;
  } bools[] = {{0, std::nullopt}, {1, false}, {2, true}, {3, std::nullopt}, {255, std::nullopt}};
  for (const auto& c : bools) {
    const Bytes b = hex({3, 0, c.byte});
    EXPECT_EQ(RecordReader(b).readBool(2), c.value) << c.byte;
  }
  // Both signs are tried because the null check must accept NaN in general, not just the stored
  // bit pattern. A NaN therefore cannot be stored as a value distinct from null.
  const double nans[] = {std::numeric_limits<double>::quiet_NaN(),
                         -std::numeric_limits<double>::quiet_NaN()};
  for (double nan : nans) {
    const Bytes b = writeObject(10, [&](RecordWriter& w) { w.writeDouble(2, nan); });
    EXPECT_EQ(RecordReader(b).readDouble(2), std::nullopt);
  }
}

TEST(StoredObject, SlotsAtOrBeyondTheStaticSizeReadAsNull) {
  // An object written when its type had only its first slot.
  const Bytes b = writeObject(3, [](RecordWriter& w) { w.writeBool(2, true); });
  const RecordReader r(b);
  EXPECT_EQ(r.readBool(2), true);
  // Slot 3 equals the static size of 3, the first position that counts as absent. Properties added
  // to a type later thus read as null from older objects, without an error.
  EXPECT_EQ(r.readBool(3), std::nullopt);
  EXPECT_EQ(r.readLong(3), std::nullopt);
  EXPECT_EQ(r.readLongRaw(3), kNullLong);
  EXPECT_EQ(r.readDouble(11), std::nullopt);
  EXPECT_EQ(r.readDateTime(400), std::nullopt);
  EXPECT_EQ(r.readString(3), std::nullopt);
  EXPECT_FALSE(r.readObject(3).has_value());
  EXPECT_EQ(r.readStringList(6), std::nullopt);
  EXPECT_EQ(r.readLongList(9), std::nullopt);
  EXPECT_FALSE(r.readObjectList(60000).has_value());
}

TEST(StoredObject, ReadsOutsideTheObjectAreRangeErrors) {
  // Layout: bool 2, string 3, object 6, stringList 9, longList 12, objectList 15; S = 18.
  const struct {
    // Each entry breaks one thing. In "text length past the end" the offset 18 is good, but the
    // length there says 9 while a single byte follows. In the long case the slot begins at 10,
    // below the static size of 12, yet needs bytes up to 17, so it is an error and not an absent
    // slot.
    const char* what;
    Bytes bytes;
    int kind;  // 0 string, 1 object, 2 stringList, 3 longList, 4 objectList, 5 long at 10
  } cases[] = {
      {"slot past the end", hex({18, 0, 1, 0}), 0},
      {"long slot across the static size", hex({12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 5},
      {"text offset past the end", hex({18, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
       0},
      {"text offset inside the static section",
       hex({18, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0},
      {"text length past the end",
       hex({18, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0x61}), 0},
      {"object length past the end",
       hex({18, 0, 0, 0, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0, 0}), 1},
      {"embedded object shorter than 2 bytes",
       hex({18, 0, 0, 0, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 5}), 1},
      {"text list count past the end",
       hex({18, 0, 0, 0, 0, 0, 0, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF}), 2},
      {"text list element past the end",
       hex({18, 0, 0, 0, 0, 0, 0, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 9, 0, 0, 0x61}), 2},
      {"long list past the end", hex({18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 18, 0, 0,
                                      0,  0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0,  0}),
       3},
      {"object list element past the end",
       hex({18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 18, 0, 0, 1, 0, 0, 50, 0, 0, 2, 0}), 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Constructed outside EXPECT_THROW, so a damaged object must still open as long as it has its
    // two size bytes; the error has to come from the read.
    const RecordReader r(c.bytes);
    switch (c.kind) {
      case 0:
        EXPECT_THROW(r.readString(3), RangeError);
        break;
      case 1:
        EXPECT_THROW(r.readObject(6), RangeError);
        break;
      case 2:
        EXPECT_THROW(r.readStringList(9), RangeError);
        break;
      case 3:
        EXPECT_THROW(r.readLongList(12), RangeError);
        break;
      case 4:
        // The walk is part of the checked expression because the bad entry, 50 with two bytes
        // behind it, belongs to an element and not to the list's own offset.
        EXPECT_THROW(r.readObjectList(15)->forEach([](std::size_t, const auto&) {}), RangeError);
        break;
      case 5:
        EXPECT_THROW(r.readLong(10), RangeError);
        break;
    }
  }
  // Fewer than two bytes cannot hold the static size, so here the constructor itself has to throw.
  EXPECT_THROW(RecordReader(hex({})), RangeError);
  EXPECT_THROW(RecordReader(hex({5})), RangeError);
}

// A writer lays each value after the one before: a length or an offset that
// makes two values share bytes is an error, a gap (a retired property's value)
// and two slots naming the same bytes are not.
TEST(StoredObject, ValuesThatShareBytesAreRangeErrors) {
  // Texts at slots 2 and 5, a text list at 8, an object list at 11 (null), a
  // long list at 14; S = 17. The values: 17..25, 25..34, 34..46, 46..65.
  const Bytes whole = writeObject(17, [](RecordWriter& w) {
    // Slot 11 is never written. The case "as written" therefore also needs the writer to clear its
    // static section, or the 0xAA filling would be followed as an offset.
    w.writeString(2, "first");
    w.writeString(5, "second");
    w.writeStringList(8, std::vector<std::string>{"x", "yz"});
    w.writeLongList(14, std::vector<std::int64_t>{1, 2});
  });
  const std::vector<RecordReader::DynamicSlot> values = {{2, StoredType::String},
                                                         {5, StoredType::String},
                                                         {8, StoredType::StringList},
                                                         {11, StoredType::ObjectList},
                                                         {14, StoredType::LongList}};
  const struct {
    const char* what;
    // Index of the low byte to replace. Byte 17 is the length of "first": 6 makes it end at 26,
    // inside the text that starts at 25, while 4 ends it at 24 and leaves a harmless gap. Byte 37
    // is the entry of "x", 2 as written; 3 pushes the list's end from 46 to 47, into the long
    // list.
    std::size_t at;
    int byte;
    bool refused;
  } cases[] = {
      {"as written", 0, 17, false},
      {"a text one byte longer", 17, 6, true},
      {"a text one byte shorter", 17, 4, false},
      {"an offset inside the text before", 5, 20, true},
      {"two slots naming the same text", 5, 17, false},
      {"a text list element one byte longer", 37, 3, true},
      {"a text list one element more", 34, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = whole;
    b[c.at] = std::byte(c.byte);
    if (c.refused) {
      EXPECT_THROW(RecordReader(b).checkDisjoint(values), RangeError);
    } else {
      EXPECT_NO_THROW(RecordReader(b).checkDisjoint(values));
    }
  }
}

TEST(StoredObject, MalformedUtf8FailsTheRead) {
  // Overlong forms, an encoded surrogate, code points above U+10FFFF, a sequence cut short and a
  // lone continuation byte.
  const std::vector<Bytes> bad = {
      hex({0xC0, 0x80}),      hex({0xED, 0xA0, 0x80}),       hex({0xF5, 0x80, 0x80, 0x80}),
      hex({0xE2, 0x82}),      hex({0xF4, 0x90, 0x80, 0x80}), hex({0x80}),
      hex({0xE0, 0x9F, 0xBF})};
  for (const Bytes& t : bad) {
    // Offsets and lengths are correct in both hand-built objects, so the bytes of the text are the
    // sole reason to fail and the error is a FormatError, not a RangeError. The list entry below
    // is the size plus one.
    Bytes text = hex({5, 0, 5, 0, 0, int(t.size()), 0, 0});
    text.insert(text.end(), t.begin(), t.end());
    EXPECT_THROW(RecordReader(text).readString(2), FormatError);
    Bytes list = hex({5, 0, 5, 0, 0, 1, 0, 0, int(t.size() + 1), 0, 0});
    list.insert(list.end(), t.begin(), t.end());
    EXPECT_THROW(RecordReader(list).readStringList(2), FormatError);
  }
}

TEST(StoredObject, TextsAreStoredAsValidUtf8WithinTheEstimate) {
  const struct {
    const char* what;
    Bytes input;
    Bytes stored;
    std::size_t units;
  } cases[] = {
      {"ascii", hex({'a', 'b'}), hex({'a', 'b'}), 2},
      {"two-byte", hex({0xC3, 0xA9}), hex({0xC3, 0xA9}), 1},
      {"outside the BMP", hex({0xF0, 0x9F, 0x98, 0x80}), hex({0xF0, 0x9F, 0x98, 0x80}), 2},
      {"lone high surrogate", hex({'x', 0xED, 0xA0, 0x80, 'y'}), hex({'x', 0xEF, 0xBF, 0xBD, 'y'}),
       3},
      {"lone low surrogate", hex({0xED, 0xB0, 0x80}), hex({0xEF, 0xBF, 0xBD}), 1},
      {"surrogate pair", hex({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}), hex({0xF0, 0x9F, 0x98, 0x80}),
       2},
      {"reversed pair", hex({0xED, 0xB8, 0x80, 0xED, 0xA0, 0xBD}),
       hex({0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD}), 2},
      {"stray bytes", hex({0xFF, 0x80, 'a'}), hex({0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 'a'}), 3},
      {"truncated sequence", hex({0xE2, 0x82}), hex({0xEF, 0xBF, 0xBD}), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in = text(c.input);
    EXPECT_EQ(utf8::utf16Length(in), c.units);
    // Three bytes per UTF-16 unit is enough: a unit outside a pair needs at most 3 bytes in UTF-8,
    // a surrogate pair needs 4 against the 6 allowed, and a replacement character takes 3. The
    // stray bytes case has 3 units, so 9 bytes are allowed and 7 used.
    const std::size_t estimate = 5 + 3 + 3 * utf8::utf16Length(in);
    // Exactly the estimate as capacity: the writer must stay inside it.
    const Bytes b = writeObject(
        5, [&](RecordWriter& w) { w.writeString(2, in); }, estimate);
    EXPECT_LE(b.size(), estimate);
    EXPECT_EQ(RecordReader(b).readString(2), text(c.stored));
    const Bytes l = writeObject(
        5, [&](RecordWriter& w) { w.writeStringList(2, std::vector<std::string>{in}); },
        5 + 3 + 3 + 3 * utf8::utf16Length(in));
    EXPECT_EQ(RecordReader(l).readStringList(2), std::vector<std::string>{text(c.stored)});
  }
}

// Claims 2^24 elements, one more than a 3-byte count can hold, but iterates over none because its
// iterators never differ. The list limit can be tested this way without building the elements.
struct HugeRange {
  struct It {
    int* p = nullptr;
    int* operator*() const { return p; }
    It& operator++() { return *this; }
    bool operator!=(const It&) const { return false; }
  };
  std::size_t size() const { return std::size_t(1) << 24; }
  It begin() const { return {}; }
  It end() const { return {}; }
};

TEST(StoredObject, WritesPastTheFormatLimitsFailClearly) {
  // The static size has to fit two bytes, so 70000 is too large; the area of 80000 makes sure that
  // lack of room is not the cause.
  EXPECT_THROW(writeObject(
                   70000, [](RecordWriter&) {}, 80000),
               LimitError);

  const std::string big(std::size_t(1) << 24, 'x');
  // The text is also far larger than the default area of 4096 bytes, yet the error asked for is
  // the LimitError.
  EXPECT_THROW(writeObject(5, [&](RecordWriter& w) { w.writeString(2, big); }), LimitError);

  // Texts that fit one by one but not together in one object.
  const std::string half(std::size_t(1) << 23, 'y');
  // The second text starts at 8 + 3 + 2^23, which still fits a 3-byte offset, but it ends at 2^24
  // + 14. The area of 3 * 2^23 bytes has room for both, so the format limit is what must stop the
  // write.
  EXPECT_THROW(writeObject(
                   8,
                   [&](RecordWriter& w) {
                     w.writeString(2, half);
                     w.writeString(5, half);
                   },
                   std::size_t(3) << 23),
               LimitError);

  OffsetsTable inner({}, 2);
  EXPECT_THROW(writeObject(5,
                           [&](RecordWriter& w) {
                             w.writeObjectList(2, HugeRange{}, inner, [](int, RecordWriter&) {});
                           }),
               LimitError);
}

TEST(StoredObject, WriterNeverPassesItsAreaOrStaticSection) {
  // The text would need 5 + 3 + 8 = 16 bytes in an area of 10.
  EXPECT_THROW(writeObject(
                   5, [](RecordWriter& w) { w.writeString(2, "too long"); }, 10),
               ObjectDbError);
  // The slot starts inside the static section, but its eight bytes would end at 10, past the size
  // of 5. The bool below starts exactly at 5 and is refused too, unlike a read there, which gives
  // null.
  EXPECT_THROW(writeObject(5, [](RecordWriter& w) { w.writeLong(2, 1); }), ObjectDbError);
  EXPECT_THROW(writeObject(5, [](RecordWriter& w) { w.writeBool(5, true); }), ObjectDbError);
  EXPECT_THROW(writeObject(
                   5, [](RecordWriter&) {}, 4),
               ObjectDbError);
}

TEST(StoredObject, CaseFoldingCoversNonAscii) {
  // Both sides keep the ß, so this checks accented capitals and says nothing about folding ß to
  // ss.
  EXPECT_EQ(utf8::folded("ÉCOLE Straße ABC"), utf8::folded("école straße abc"));
  EXPECT_THROW(utf8::folded("\xC3"), FormatError);
}

}  // namespace
}  // namespace zelvora::objectdb
