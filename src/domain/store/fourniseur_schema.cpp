#include "domain/store/fourniseur_schema.h"

#include "domain/store/indexes.h"

namespace zelvora {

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
