/*
 * Generates the codec functions for purchase orders, builds their schema once on first use, and
 * adds the status condition to queries.
 */
#include "domain/store/commande_schema.h"

#include "domain/store/indexes.h"
#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(Commande, commande)

const objectdb::CollectionSchema& CommandeSchema() {
  static const objectdb::CollectionSchema schema =
      store::collectionSchema<Commande>({store::structureIdIndex()});
  return schema;
}

CommandeQuery CommandeQuery::commandeStatusEqualTo(CommandeStatus status) const {
  // Renaming an enum constant would stop this from matching records stored under the old name.
  return filter(objectdb::Filter::equalTo("commandeStatus", enumName(status)));
}

}  // namespace zelvora
