/*
 * Generates the codec functions for clients and their embedded snapshots, and builds each schema
 * once, on its first request; only the collection schema is given an index, as snapshots live
 * inside other records.
 */
#include "domain/store/client_schema.h"

#include "domain/store/indexes.h"
#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(Client, client)
ZELVORA_EMBEDDED_CODEC_DEFINITIONS(ClientEmbedded, clientEmbedded)

const objectdb::CollectionSchema& ClientSchema() {
  static const objectdb::CollectionSchema schema =
      store::collectionSchema<Client>({store::structureIdIndex()});
  return schema;
}

const objectdb::EmbeddedSchema& ClientEmbeddedSchema() {
  static const objectdb::EmbeddedSchema schema = store::embeddedSchema<ClientEmbedded>();
  return schema;
}

}  // namespace zelvora
