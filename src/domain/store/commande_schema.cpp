#include "domain/store/commande_schema.h"

#include "domain/store/indexes.h"

namespace zelvora {

const objectdb::CollectionSchema& CommandeSchema() {
  static const objectdb::CollectionSchema schema =
      store::collectionSchema<Commande>({store::structureIdIndex()});
  return schema;
}

CommandeQuery CommandeQuery::commandeStatusEqualTo(CommandeStatus status) const {
  return filter(objectdb::Filter::equalTo("commandeStatus", enumName(status)));
}

}  // namespace zelvora
