#pragma once

#include "domain/models/mesure.h"
#include "domain/store/codec_names.h"
#include "platform/objectdb/object_db.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(Mesure, mesure)
ZELVORA_EMBEDDED_CODEC_NAMES(MesureEmbedded, mesureEmbedded)

// Measures of every structure, under their `id`.
const objectdb::CollectionSchema& MesureSchema();
// The copy of a measure that quotes and tasks keep.
const objectdb::EmbeddedSchema& MesureEmbeddedSchema();

// The Mesure collection: read and written whole by the full synchronisation.
inline objectdb::Collection<Mesure> mesures(objectdb::ObjectDb& db) {
  return db.collection<Mesure>();
}

}  // namespace zelvora
