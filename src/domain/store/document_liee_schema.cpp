/*
 * Generates the codec functions for linked documents and their embedded copies, and hands out one
 * schema for each. Both schemas are function-local statics, so the references returned stay valid
 * until the program shuts down.
 */
#include "domain/store/document_liee_schema.h"

#include "domain/store/indexes.h"
#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(DocumentLiee, documentLiee)
ZELVORA_EMBEDDED_CODEC_DEFINITIONS(DocumentLieeEmbedded, documentLieeEmbedded)

const objectdb::CollectionSchema& DocumentLieeSchema() {
  static const objectdb::CollectionSchema schema =
      store::collectionSchema<DocumentLiee>({store::structureIdIndex()});
  return schema;
}

const objectdb::EmbeddedSchema& DocumentLieeEmbeddedSchema() {
  static const objectdb::EmbeddedSchema schema = store::embeddedSchema<DocumentLieeEmbedded>();
  return schema;
}

}  // namespace zelvora
