#include "domain/store/mesure_schema.h"

#include "domain/store/indexes.h"

namespace zelvora {

const objectdb::CollectionSchema& MesureSchema() {
  static const objectdb::CollectionSchema schema =
      store::collectionSchema<Mesure>({store::structureIdIndex()});
  return schema;
}

const objectdb::EmbeddedSchema& MesureEmbeddedSchema() {
  static const objectdb::EmbeddedSchema schema = store::embeddedSchema<MesureEmbedded>();
  return schema;
}

}  // namespace zelvora
