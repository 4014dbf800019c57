/*
 * Builds the schema of Tache with its structure id index and adds filters on the two account ids.
 * Each filter names its property by text.
 */
#include "domain/store/tache_schema.h"

#include "domain/store/indexes.h"
#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(Tache, tache)

const objectdb::CollectionSchema& TacheSchema() {
  static const objectdb::CollectionSchema schema =
      store::collectionSchema<Tache>({store::structureIdIndex()});
  return schema;
}

TacheQuery TacheQuery::employeAccountIdEqualTo(std::int64_t accountId) const {
  return filter(objectdb::Filter::equalTo("employeAccountId", accountId));
}

TacheQuery TacheQuery::createAccountIdEqualTo(std::optional<std::int64_t> accountId) const {
  return filter(objectdb::Filter::equalTo("createAccountId", objectdb::QueryValue(accountId)));
}

// Both equalities sit in one anyOf: with 7 and 9, a task assigned to 7 or created by 9 matches.
// Two chained filters would demand both.
TacheQuery TacheQuery::employeOrCreateAccountIdEqualTo(
    std::int64_t employeAccountId, std::optional<std::int64_t> createAccountId) const {
  return filter(objectdb::Filter::anyOf(
      {objectdb::Filter::equalTo("employeAccountId", employeAccountId),
       objectdb::Filter::equalTo("createAccountId", objectdb::QueryValue(createAccountId))}));
}

}  // namespace zelvora
