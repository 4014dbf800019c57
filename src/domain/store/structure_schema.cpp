#include "domain/store/structure_schema.h"

namespace zelvora {

const objectdb::CollectionSchema& StructureSchema() {
  static const objectdb::CollectionSchema schema = store::collectionSchema<Structure>();
  return schema;
}

const objectdb::EmbeddedSchema& StructureEmbeddedSchema() {
  static const objectdb::EmbeddedSchema schema = store::embeddedSchema<StructureEmbedded>();
  return schema;
}

}  // namespace zelvora
