/*
 * Builds the stored schemas of Mesure, one for its own collection and one for the copies embedded
 * in other records, each once on first use.
 */
#include "domain/store/mesure_schema.h"

#include "domain/store/indexes.h"
#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(Mesure, mesure)
ZELVORA_EMBEDDED_CODEC_DEFINITIONS(MesureEmbedded, mesureEmbedded)

const objectdb::CollectionSchema& MesureSchema() {
  // collectionSchema adds the "list" index itself when the record has deleteAt and updateAt.
  static const objectdb::CollectionSchema schema =
      store::collectionSchema<Mesure>({store::structureIdIndex()});
  return schema;
}

const objectdb::EmbeddedSchema& MesureEmbeddedSchema() {
  static const objectdb::EmbeddedSchema schema = store::embeddedSchema<MesureEmbedded>();
  return schema;
}

}  // namespace zelvora
