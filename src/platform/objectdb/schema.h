#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/objectdb/collection_codec.h"
#include "platform/objectdb/stored_type.h"

namespace zelvora::objectdb {

// Id of a schema, an embedded schema or an index: XXH3-64 (seed 0) of the
// UTF-8 name, read as a signed integer.
std::int64_t schemaId(std::string_view name);

// One stored property. Property ids follow the order of the names.
struct PropertySchema {
  std::string name;
  StoredType type = StoredType::Long;
  // Constant names of an enumeration (a string property holding the name).
  std::vector<std::string> enumValues = {};
  // Embedded type of an object or objectList property.
  std::string target = {};
};

enum class IndexType : std::uint8_t {
  Value,  // the value itself (texts truncated to the key size)
  Hash,   // a 64-bit hash of the text
};

// An index over one property.
struct IndexSchema {
  std::string name;
  std::string property;
  IndexType type = IndexType::Value;
  bool unique = false;
  bool caseSensitive = true;
  // A unique index that replaces the object already holding the value.
  bool replace = false;

  std::int64_t id() const { return schemaId(name); }
};

// One property of an ordered composite index.
struct IndexPart {
  std::string property;
  bool descending = false;
  // Only whether the value is null or not (deleted or not), in that order.
  bool nullOnly = false;
};

// An ordered index over several properties: its entries sort by the parts in
// order, ties by object id. Value parts are bool, long, dateTime or double
// properties; a nullOnly part may be of any type. A query whose filter pins
// the leading parts (equality, or null / not null) and whose sort is the
// parts that follow reads its results in order, stopping at its limit; a
// range on the part after the pinned ones narrows the walk.
//
// Each entry may carry the values of further properties beside its object id
// (bool, long, dateTime, double, or an enumeration's text as its rank): a
// fields-only read of carried properties whose filter the walk answers (the
// pinned parts, an inclusive range, equalities and null tests of carried
// properties) reads the index alone, never the objects.
//
// An index that holds the objects (at most one per collection) keeps the
// objects themselves in its order: a walk reads them one after another where
// they lie, and the objects' table leads from an id to an object's place there.
struct CompositeIndexSchema {
  std::string name;
  std::vector<IndexPart> parts;
  std::vector<std::string> carried = {};
  bool holdsObjects = false;

  std::int64_t id() const { return schemaId(name); }
};

// An embedded type: stored only inside objects of collections.
struct EmbeddedSchema {
  std::string name;
  std::int64_t id = 0;
  std::vector<PropertySchema> properties = {};  // sorted by name
  std::shared_ptr<const void> codec = {};       // an EmbeddedCodec<T>
  std::type_index recordType = typeid(void);

  template <class T>
  EmbeddedSchema& withCodec(EmbeddedCodec<T> c) {
    codec = std::make_shared<const EmbeddedCodec<T>>(std::move(c));
    recordType = typeid(T);
    return *this;
  }
  // The codec given to withCodec, or nullptr for another type.
  template <class T>
  const EmbeddedCodec<T>* codecOf() const {
    return recordType == typeid(T) ? static_cast<const EmbeddedCodec<T>*>(codec.get()) : nullptr;
  }
};

// A collection: records of one type stored under their 64-bit object id.
struct CollectionSchema {
  std::string name;
  std::int64_t id = 0;
  std::vector<PropertySchema> properties;  // sorted by name; the object id is not one
  std::vector<IndexSchema> indexes;
  // Ordered indexes over several properties (names apart from `indexes`').
  std::vector<CompositeIndexSchema> compositeIndexes = {};
  // Every embedded type the properties reach, directly or through other embedded types.
  std::vector<EmbeddedSchema> embeddedSchemas;
  std::string version;
  std::shared_ptr<const detail::ErasedCodec> codec;

  template <class T>
  CollectionSchema& withCodec(CollectionCodec<T> c) {
    codec = std::make_shared<const detail::TypedCodec<T>>(std::move(c));
    return *this;
  }
};

}  // namespace zelvora::objectdb
