/*
 * Defines the codecs for the stored structure and its embedded snapshot. Each schema is a
 * function-local static, so it is built once, on first call, and later calls share it.
 */
#include "domain/store/structure_schema.h"

#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(Structure, structure)
ZELVORA_EMBEDDED_CODEC_DEFINITIONS(StructureEmbedded, structureEmbedded)

const objectdb::CollectionSchema& StructureSchema() {
  static const objectdb::CollectionSchema schema = store::collectionSchema<Structure>();
  return schema;
}

const objectdb::EmbeddedSchema& StructureEmbeddedSchema() {
  static const objectdb::EmbeddedSchema schema = store::embeddedSchema<StructureEmbedded>();
  return schema;
}

}  // namespace zelvora
