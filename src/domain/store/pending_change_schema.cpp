/*
 * Builds the schema that stores PendingChange records, once on first call. PendingChange has
 * neither deleteAt nor updateAt, so collectionSchema adds no "list" index and the two given here
 * are the only ones.
 */
#include "domain/store/pending_change_schema.h"

namespace zelvora {

const objectdb::CollectionSchema& PendingChangeSchema() {
  // Neither index is unique, as record ids can repeat across collections.
  static const objectdb::CollectionSchema schema = store::collectionSchema<PendingChange>({
      objectdb::IndexSchema{.name = "collection",
                            .property = "collection",
                            .type = objectdb::IndexType::Hash,
                            .unique = false,
                            .caseSensitive = true},
      objectdb::IndexSchema{.name = "recordId",
                            .property = "recordId",
                            .type = objectdb::IndexType::Value,
                            .unique = false,
                            .caseSensitive = true},
  });
  return schema;
}

}  // namespace zelvora
