#include "domain/store/client_schema.h"

#include "domain/store/indexes.h"

namespace zelvora {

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
