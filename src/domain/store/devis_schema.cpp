#include "domain/store/devis_schema.h"

#include "domain/store/indexes.h"

namespace zelvora {

const objectdb::CollectionSchema& DevisSchema() {
  static const objectdb::CollectionSchema schema =
      store::collectionSchema<Devis>({store::structureIdIndex()});
  return schema;
}

}  // namespace zelvora
