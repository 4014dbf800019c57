#pragma once

#include "domain/models/structure.h"
#include "domain/store/category_schema.h"
#include "domain/store/codec_names.h"
#include "domain/store/model_mesure_embedded_schema.h"
#include "domain/store/query_ops.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(Structure, structure)
ZELVORA_EMBEDDED_CODEC_NAMES(StructureEmbedded, structureEmbedded)

// The businesses of the account, under their `id`; no index. Registers the
// measure and category models its lists hold.
const objectdb::CollectionSchema& StructureSchema();
// The structure snapshot held by catalogue entries.
const objectdb::EmbeddedSchema& StructureEmbeddedSchema();

// idEqualTo, deleteAtIsNull, sortByUpdateAtDesc (a structure has no structureId).
using StructureQuery = store::RecordQuery<Structure>;

// The Structure collection as a query.
inline StructureQuery structures(objectdb::ObjectDb& db) {
  return store::collectionQuery<StructureQuery, Structure>(db);
}

}  // namespace zelvora
