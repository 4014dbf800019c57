#pragma once

#include "domain/models/devis.h"
#include "domain/store/codec_names.h"
#include "platform/objectdb/object_db.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(Devis, devis)

// Quotes of every structure, under their `id`.
const objectdb::CollectionSchema& DevisSchema();

// The Devis collection: read and written whole by the full synchronisation.
inline objectdb::Collection<Devis> devis(objectdb::ObjectDb& db) { return db.collection<Devis>(); }

}  // namespace zelvora
