/*
 * Generates the codec functions for expenses, builds their schema once on first use, and defines
 * the query conditions on date, state, requester and order. Each condition names its property by
 * string, so the compiler does not notice a misspelt or renamed one.
 */
#include "domain/store/depense_schema.h"

#include "domain/store/indexes.h"
#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(Depense, depense)

const objectdb::CollectionSchema& DepenseSchema() {
  // The first list holds the structure index, the second the period index with the further
  // properties it is given.
  static const objectdb::CollectionSchema schema =
      store::collectionSchema<Depense>({store::structureIdIndex()},
                                         {store::periodIndex({"sommeDepense", "depenseType",
                                                              "depenseState", "neededByAccountId",
                                                              "updateAt"})});
  return schema;
}

DepenseQuery DepenseQuery::createAtBetween(const DateTime& lower, const DateTime& upper) const {
  // The condition is added to the query returned, so callers must use the result.
  return filter(objectdb::Filter::between("createAt", lower, upper));
}

DepenseQuery DepenseQuery::depenseStateEqualTo(DemandeDepenseState state) const {
  return filter(objectdb::Filter::equalTo("depenseState", enumName(state)));
}

DepenseQuery DepenseQuery::neededByAccountIdEqualTo(std::int64_t accountId) const {
  return filter(objectdb::Filter::equalTo("neededByAccountId", accountId));
}

DepenseQuery DepenseQuery::commandeIdEqualTo(std::int64_t commandeId) const {
  return filter(objectdb::Filter::equalTo("commandeId", commandeId));
}

}  // namespace zelvora
