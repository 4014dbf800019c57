/*
 * Builds the stored schemas of Fourniseur in its two forms, a collection with a structureId index
 * and an embedded copy. Each is built on the first call and then returned by reference.
 */
#include "domain/store/fourniseur_schema.h"

#include "domain/store/indexes.h"
#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(Fourniseur, fourniseur)
ZELVORA_EMBEDDED_CODEC_DEFINITIONS(FourniseurEmbedded, fourniseurEmbedded)

const objectdb::CollectionSchema& FourniseurSchema() {
  static const objectdb::CollectionSchema schema =
      store::collectionSchema<Fourniseur>({store::structureIdIndex()});
  return schema;
}

const objectdb::EmbeddedSchema& FourniseurEmbeddedSchema() {
  static const objectdb::EmbeddedSchema schema = store::embeddedSchema<FourniseurEmbedded>();
  return schema;
}

}  // namespace zelvora
