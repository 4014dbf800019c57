/*
 * Builds the Presence collection schema once, with value indexes on structureId and userAccountId,
 * the latter matching the filter of PresenceQuery::userAccountIdEqualTo.
 */
#include "domain/store/presence_schema.h"

#include "domain/store/indexes.h"
#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(Presence, presence)

const objectdb::CollectionSchema& PresenceSchema() {
  // A function-local static is initialised once, even when several threads make the first call.
  static const objectdb::CollectionSchema schema = store::collectionSchema<Presence>({
      store::structureIdIndex(),
      objectdb::IndexSchema{.name = "userAccountId",
                            .property = "userAccountId",
                            .type = objectdb::IndexType::Value,
                            .unique = false,
                            .caseSensitive = false},
  });
  return schema;
}

}  // namespace zelvora
