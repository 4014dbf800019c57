#pragma once

#include "domain/models/catalogue.h"
#include "domain/store/codec_names.h"
#include "domain/store/query_ops.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(Catalogue, catalogue)
ZELVORA_EMBEDDED_CODEC_NAMES(CatalogueEmbedded, catalogueEmbedded)

// Catalogue entries of every structure, under their `id`.
const objectdb::CollectionSchema& CatalogueSchema();
// The copy of a catalogue entry that quotes and tasks keep.
const objectdb::EmbeddedSchema& CatalogueEmbeddedSchema();

class CatalogueQuery : public store::QueryOps<Catalogue, CatalogueQuery> {
 public:
  using QueryOps::QueryOps;

  // True matches only the entries that store true.
  CatalogueQuery isPublicEqualTo(bool isPublic) const;
};

// The Catalogue collection as a query.
inline CatalogueQuery catalogues(objectdb::ObjectDb& db) {
  return store::collectionQuery<CatalogueQuery, Catalogue>(db);
}

}  // namespace zelvora
