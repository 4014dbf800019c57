#pragma once

#include "domain/models/commande.h"
#include "domain/store/codec_names.h"
#include "domain/store/query_ops.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(Commande, commande)

// Purchase orders of every structure, under their `id`.
const objectdb::CollectionSchema& CommandeSchema();

class CommandeQuery : public store::QueryOps<Commande, CommandeQuery> {
 public:
  using QueryOps::QueryOps;

  // The stored constant name equal to the status's, letter case counting.
  CommandeQuery commandeStatusEqualTo(CommandeStatus status) const;
};

// The Commande collection as a query.
inline CommandeQuery commandes(objectdb::ObjectDb& db) {
  return store::collectionQuery<CommandeQuery, Commande>(db);
}

}  // namespace zelvora
