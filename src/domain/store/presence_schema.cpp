#include "domain/store/presence_schema.h"

#include "domain/store/indexes.h"

namespace zelvora {

const objectdb::CollectionSchema& PresenceSchema() {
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
