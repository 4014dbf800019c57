#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/objectdb/object_db_error.h"
#include "platform/objectdb/offsets_table.h"
#include "platform/objectdb/record_reader.h"
#include "platform/objectdb/record_writer.h"

namespace zelvora::objectdb {

class CollectionCore;

// A link between collections; no collection has any.
struct Link {
  std::string name;
  std::vector<std::int64_t> targets;
};

// The value of one property as deserializeProp gives it (its record type).
using PropertyValue = std::any;

// The codec operations of a collection of records T, called by the database:
// - estimateSize: an upper bound of the stored length (static size included);
// - serialize: writes every property with the writer (already started);
// - deserialize: builds a record from the object id and a reader over exactly its bytes;
// - deserializeProp: the value of one property (throw unknownPropertyError for a bad id);
// - getId: the record's id, or kAutoIncrement when it has none;
// - getLinks: always empty;
// - attach: sets the record's id to the id it was stored under;
// - deserializeInto (optional): deserialize into a value-initialised record in
//   place, so a list of results is built without moving each record;
// - storedAs (optional): whether serialize would write the record as the
//   stored object the reader reads (false when unsure); a put then leaves
//   such objects as they are without serialising them;
// - namesId (optional): whether the stored object's own bytes name the object id as theirs (a
//   check value its writer took of the record with its id: the record read under that id gives
//   it again); none where they cannot tell. Throws what reading throws.
template <class T>
struct CollectionCodec {
  std::function<std::int64_t(const T&, const OffsetsTable&, const EmbeddedOffsets&)> estimateSize;
  std::function<void(const T&, RecordWriter&, const OffsetsTable&, const EmbeddedOffsets&)>
      serialize;
  std::function<T(std::int64_t, const RecordReader&, const OffsetsTable&, const EmbeddedOffsets&)>
      deserialize;
  std::function<PropertyValue(const RecordReader&, int, std::uint32_t, const EmbeddedOffsets&)>
      deserializeProp;
  std::function<std::int64_t(const T&)> getId;
  std::function<std::vector<Link>(const T&)> getLinks;
  std::function<void(const CollectionCore&, std::int64_t, T&)> attach;
  std::function<void(T&, std::int64_t, const RecordReader&, const OffsetsTable&,
                     const EmbeddedOffsets&)>
      deserializeInto;
  std::function<bool(const T&, const RecordReader&, const OffsetsTable&, const EmbeddedOffsets&)>
      storedAs;
  std::function<std::optional<bool>(std::int64_t, const RecordReader&, const OffsetsTable&,
                                    const EmbeddedOffsets&)>
      namesId;
};

// The four codec operations of an embedded type (deserialize gets the id 0).
template <class T>
struct EmbeddedCodec {
  std::function<std::int64_t(const T&, const OffsetsTable&, const EmbeddedOffsets&)> estimateSize;
  std::function<void(const T&, RecordWriter&, const OffsetsTable&, const EmbeddedOffsets&)>
      serialize;
  std::function<T(std::int64_t, const RecordReader&, const OffsetsTable&, const EmbeddedOffsets&)>
      deserialize;
  std::function<PropertyValue(const RecordReader&, int, std::uint32_t, const EmbeddedOffsets&)>
      deserializeProp;
};

// The one wrapper of a decode: runs `decode`, which reads a stored object. Where the object does
// not decode (its reader throws RangeError or FormatError), why; any other error goes on.
template <class F>
std::optional<std::string> decodeFault(F&& decode) {
  try {
    decode();
    return std::nullopt;
  } catch (const RangeError& e) {
    return std::string(e.what());
  } catch (const FormatError& e) {
    return std::string(e.what());
  }
}

// The error of deserializeProp given a property id the type does not have:
// "Unknown property with id <id>".
ObjectDbError unknownPropertyError(int propertyId);

namespace detail {

class ErasedCodec {
 public:
  virtual ~ErasedCodec() = default;
  virtual std::type_index recordType() const = 0;
  // Builds the record of a stored object and drops it; throws what reading throws.
  virtual void decode(std::int64_t id, const RecordReader& reader, const OffsetsTable& offsets,
                      const EmbeddedOffsets& embedded) const = 0;
  // Whether the object's bytes name `id` as their own (CollectionCodec::namesId); none where the
  // codec cannot tell. Throws what reading throws.
  virtual std::optional<bool> namesId(std::int64_t id, const RecordReader& reader,
                                      const OffsetsTable& offsets,
                                      const EmbeddedOffsets& embedded) const = 0;
};

template <class T>
class TypedCodec final : public ErasedCodec {
 public:
  explicit TypedCodec(CollectionCodec<T> c) : codec(std::move(c)) {}
  std::type_index recordType() const override { return typeid(T); }
  void decode(std::int64_t id, const RecordReader& reader, const OffsetsTable& offsets,
              const EmbeddedOffsets& embedded) const override {
    if (codec.deserialize) (void)codec.deserialize(id, reader, offsets, embedded);
  }
  std::optional<bool> namesId(std::int64_t id, const RecordReader& reader,
                              const OffsetsTable& offsets,
                              const EmbeddedOffsets& embedded) const override {
    if (!codec.namesId) return std::nullopt;
    return codec.namesId(id, reader, offsets, embedded);
  }
  CollectionCodec<T> codec;
};

}  // namespace detail

}  // namespace zelvora::objectdb
