#pragma once

#include "domain/models/fourniseur.h"
#include "domain/store/codec_names.h"
#include "domain/store/query_ops.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(Fourniseur, fourniseur)
ZELVORA_EMBEDDED_CODEC_NAMES(FourniseurEmbedded, fourniseurEmbedded)

// Suppliers of every structure, under their `id`.
const objectdb::CollectionSchema& FourniseurSchema();
// The supplier snapshot held by purchase orders and products.
const objectdb::EmbeddedSchema& FourniseurEmbeddedSchema();

using FourniseurQuery = store::RecordQuery<Fourniseur>;

// The Fourniseur collection as a query.
inline FourniseurQuery fourniseurs(objectdb::ObjectDb& db) { return store::collectionQuery<FourniseurQuery, Fourniseur>(db); }

}  // namespace zelvora
