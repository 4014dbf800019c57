#pragma once

// The codec operations of a stored type under their stored names
// (`_clientEstimateSize`, `_clientSerialize`, ...), forwarding to RecordCodec.

#include "domain/store/record_codec.h"

#define ZELVORA_EMBEDDED_CODEC_NAMES(Type, name)                                                 \
  inline std::int64_t _##name##EstimateSize(const Type& r, const objectdb::OffsetsTable& t,      \
                                            const objectdb::EmbeddedOffsets& e) {                \
    return store::RecordCodec<Type, false>::estimateSize(r, t, e);                               \
  }                                                                                              \
  inline void _##name##Serialize(const Type& r, objectdb::RecordWriter& w,                       \
                                 const objectdb::OffsetsTable& t,                                \
                                 const objectdb::EmbeddedOffsets& e) {                           \
    store::RecordCodec<Type, false>::serialize(r, w, t, e);                                      \
  }                                                                                              \
  inline Type _##name##Deserialize(std::int64_t id, const objectdb::RecordReader& rd,            \
                                   const objectdb::OffsetsTable& t,                              \
                                   const objectdb::EmbeddedOffsets& e) {                         \
    return store::RecordCodec<Type, false>::deserialize(id, rd, t, e);                           \
  }                                                                                              \
  inline std::any _##name##DeserializeProp(const objectdb::RecordReader& rd, int propertyId,     \
                                           std::uint32_t slot,                                   \
                                           const objectdb::EmbeddedOffsets& e) {                 \
    return store::RecordCodec<Type, false>::deserializeProp(rd, propertyId, slot, e);            \
  }

#define ZELVORA_COLLECTION_CODEC_NAMES(Type, name)                                               \
  inline std::int64_t _##name##EstimateSize(const Type& r, const objectdb::OffsetsTable& t,      \
                                            const objectdb::EmbeddedOffsets& e) {                \
    return store::RecordCodec<Type, true>::estimateSize(r, t, e);                                \
  }                                                                                              \
  inline void _##name##Serialize(const Type& r, objectdb::RecordWriter& w,                       \
                                 const objectdb::OffsetsTable& t,                                \
                                 const objectdb::EmbeddedOffsets& e) {                           \
    store::RecordCodec<Type, true>::serialize(r, w, t, e);                                       \
  }                                                                                              \
  inline Type _##name##Deserialize(std::int64_t id, const objectdb::RecordReader& rd,            \
                                   const objectdb::OffsetsTable& t,                              \
                                   const objectdb::EmbeddedOffsets& e) {                         \
    return store::RecordCodec<Type, true>::deserialize(id, rd, t, e);                            \
  }                                                                                              \
  inline std::any _##name##DeserializeProp(const objectdb::RecordReader& rd, int propertyId,     \
                                           std::uint32_t slot,                                   \
                                           const objectdb::EmbeddedOffsets& e) {                 \
    return store::RecordCodec<Type, true>::deserializeProp(rd, propertyId, slot, e);             \
  }                                                                                              \
  inline std::int64_t _##name##GetId(const Type& r) {                                            \
    return store::RecordCodec<Type, true>::getId(r);                                             \
  }                                                                                              \
  inline std::vector<objectdb::Link> _##name##GetLinks(const Type&) { return {}; }               \
  inline void _##name##Attach(const objectdb::CollectionCore&, std::int64_t id, Type& r) {       \
    store::RecordCodec<Type, true>::attach(id, r);                                               \
  }
