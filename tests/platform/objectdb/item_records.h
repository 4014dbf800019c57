#pragma once

// Small test records with hand-written codecs: a collection record Item with
// a property of every stored type and an embedded Part. Each codec is built
// from a list of fields, so a test can open a collection with a subset (an
// older layout) or the whole list.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "platform/objectdb/object_db.h"
#include "platform/objectdb/utf8_text.h"

namespace zelvora::objectdb::test {

struct Part {
  std::optional<std::string> name;
  std::optional<std::int64_t> qty;
  std::shared_ptr<std::vector<std::string>> notes;
};

struct Item {
  std::optional<std::int64_t> id;
  std::optional<bool> active;
  std::optional<std::string> code;
  std::optional<DateTime> createAt;
  std::optional<DateTime> deleteAt;
  std::optional<std::string> label;
  std::shared_ptr<Part> part;
  std::shared_ptr<std::vector<std::shared_ptr<Part>>> parts;
  std::optional<double> price;
  std::optional<std::string> status;  // an enumeration: "OPEN", "CLOSED"
  std::optional<std::int64_t> structureId;
  std::shared_ptr<std::vector<std::string>> tags;
  std::optional<DateTime> updateAt;
  std::shared_ptr<std::vector<std::int64_t>> values;

  // Not stored: make the codec fail or lie about the size.
  bool failOnWrite = false;
  bool underestimate = false;
};

bool operator==(const Part& a, const Part& b);
bool operator==(const Item& a, const Item& b);

inline const std::vector<std::string> kStatusNames = {"CLOSED", "OPEN"};

// A field of a record R as its codec sees it.
template <class R>
struct Field {
  std::string name;
  StoredType type;
  std::string target;
  std::function<std::int64_t(const R&, const EmbeddedOffsets&)> estimate;  // beyond the slot
  std::function<void(const R&, RecordWriter&, std::uint32_t, const EmbeddedOffsets&)> write;
  std::function<void(R&, const RecordReader&, std::uint32_t, const EmbeddedOffsets&)> read;
  std::function<std::any(const RecordReader&, std::uint32_t, const EmbeddedOffsets&)> readOne;
};

// Every field of Item, sorted by name (hashCode included).
std::vector<Field<Item>> itemFields();
std::vector<Field<Part>> partFields();

// The codec of Part, used by Item's object fields.
std::int64_t partEstimate(const Part& p, const OffsetsTable& o, const EmbeddedOffsets& e);
void partSerialize(const Part& p, RecordWriter& w, const OffsetsTable& o, const EmbeddedOffsets& e);
Part partDeserialize(std::int64_t, const RecordReader& r, const OffsetsTable& o,
                     const EmbeddedOffsets& e);
EmbeddedSchema partSchema();

struct ItemSchemaOptions {
  std::string collection = "Item";
  // Field names to keep (empty: all).
  std::vector<std::string> only;
  std::vector<IndexSchema> indexes = {
      {"structureId", "structureId", IndexType::Value, false, false},
      {"code", "code", IndexType::Hash, true, true},
  };
};

CollectionSchema itemSchema(const ItemSchemaOptions& options = {});

// A fresh item with a few fields set.
Item makeItem(std::int64_t id, std::int64_t structureId, std::string label);

}  // namespace zelvora::objectdb::test
