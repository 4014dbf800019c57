/*
 * Builds function names by pasting `name` between an underscore and a fixed suffix, once as
 * declarations and once as definitions that pass their arguments on to the codec. Both expansions
 * need the same Type, `name` and enclosing namespace, or the definitions would not belong to the
 * declared functions. The source must include the codec's header itself, since this one does not.
 */
#pragma once

// The codec operations of a stored type under their stored names
// (`_clientEstimateSize`, `_clientSerialize`, ...), forwarding to RecordCodec.
// Headers declare them (ZELVORA_*_CODEC_NAMES); the type's schema source
// defines them (ZELVORA_*_CODEC_DEFINITIONS), so the codec's templates are
// instantiated there only.

#include <any>
#include <cstdint>
#include <vector>

#include "platform/objectdb/object_db.h"

// Expand inside a namespace and start `name` with a lower-case letter: C++ reserves names such as
// `_client` at global scope, and names such as `_Client` everywhere. DeserializeProp returns
// std::any, so its caller must cast to the exact type held.
#define ZELVORA_EMBEDDED_CODEC_NAMES(Type, name)                                                 \
  std::int64_t _##name##EstimateSize(const Type& r, const objectdb::OffsetsTable& t,             \
                                     const objectdb::EmbeddedOffsets& e);                        \
  void _##name##Serialize(const Type& r, objectdb::RecordWriter& w,                              \
                          const objectdb::OffsetsTable& t, const objectdb::EmbeddedOffsets& e);  \
  Type _##name##Deserialize(std::int64_t id, const objectdb::RecordReader& rd,                   \
                            const objectdb::OffsetsTable& t, const objectdb::EmbeddedOffsets& e); \
  std::any _##name##DeserializeProp(const objectdb::RecordReader& rd, int propertyId,            \
                                    std::uint32_t slot, const objectdb::EmbeddedOffsets& e);

// A collection record has the four embedded operations plus three for its identity: (Client,
// client) also declares _clientGetId, _clientGetLinks and _clientAttach.
#define ZELVORA_COLLECTION_CODEC_NAMES(Type, name)                                               \
  ZELVORA_EMBEDDED_CODEC_NAMES(Type, name)                                                       \
  std::int64_t _##name##GetId(const Type& r);                                                    \
  std::vector<objectdb::Link> _##name##GetLinks(const Type& r);                                  \
  void _##name##Attach(const objectdb::CollectionCore& core, std::int64_t id, Type& r);

// Shared body of the two definition macros. `isCollection` becomes a template argument, so it must
// be a compile-time constant. The functions are not inline: expand this in one source file per
// type, or the linker finds duplicate definitions.
#define ZELVORA_CODEC_DEFINITIONS_(Type, name, isCollection)                                     \
  std::int64_t _##name##EstimateSize(const Type& r, const objectdb::OffsetsTable& t,             \
                                     const objectdb::EmbeddedOffsets& e) {                       \
    return store::RecordCodec<Type, isCollection>::estimateSize(r, t, e);                        \
  }                                                                                              \
  void _##name##Serialize(const Type& r, objectdb::RecordWriter& w,                              \
                          const objectdb::OffsetsTable& t, const objectdb::EmbeddedOffsets& e) { \
    store::RecordCodec<Type, isCollection>::serialize(r, w, t, e);                               \
  }                                                                                              \
  Type _##name##Deserialize(std::int64_t id, const objectdb::RecordReader& rd,                   \
                            const objectdb::OffsetsTable& t,                                     \
                            const objectdb::EmbeddedOffsets& e) {                                \
    return store::RecordCodec<Type, isCollection>::deserialize(id, rd, t, e);                    \
  }                                                                                              \
  std::any _##name##DeserializeProp(const objectdb::RecordReader& rd, int propertyId,            \
                                    std::uint32_t slot, const objectdb::EmbeddedOffsets& e) {    \
    return store::RecordCodec<Type, isCollection>::deserializeProp(rd, propertyId, slot, e);     \
  }

// With false, the embedded variant of the codec is chosen; no id, link or attach function is
// defined, matching the shorter declaration list.
#define ZELVORA_EMBEDDED_CODEC_DEFINITIONS(Type, name) ZELVORA_CODEC_DEFINITIONS_(Type, name, false)

// GetLinks returns an empty list for every type, so a type with links could not use this macro as
// it is. Attach leaves the collection core unused and hands the codec just the id and the record.
#define ZELVORA_COLLECTION_CODEC_DEFINITIONS(Type, name)                                         \
  ZELVORA_CODEC_DEFINITIONS_(Type, name, true)                                                   \
  std::int64_t _##name##GetId(const Type& r) { return store::RecordCodec<Type, true>::getId(r); } \
  std::vector<objectdb::Link> _##name##GetLinks(const Type&) { return {}; }                      \
  void _##name##Attach(const objectdb::CollectionCore&, std::int64_t id, Type& r) {              \
    store::RecordCodec<Type, true>::attach(id, r);                                               \
  }
