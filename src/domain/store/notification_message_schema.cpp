/*
 * Describes how notifications are stored and which properties are indexed. The schema is built
 * once, combining the shared structureId index, a hash index on type and value indexes made by a
 * local helper.
 */
#include "domain/store/notification_message_schema.h"

#include "domain/store/indexes.h"
#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(NotificationMessage, notificationMessage)

namespace {

// Names the index after its property, so valueIndex("see") gives an index "see" on `see`. Not
// unique, since many notifications share a user or a read state.
objectdb::IndexSchema valueIndex(const char* property) {
  return objectdb::IndexSchema{.name = property,
                               .property = property,
                               .type = objectdb::IndexType::Value,
                               .unique = false,
                               .caseSensitive = false};
}

}  // namespace

const objectdb::CollectionSchema& NotificationMessageSchema() {
  static const objectdb::CollectionSchema schema = store::collectionSchema<NotificationMessage>({
      store::structureIdIndex(),
      objectdb::IndexSchema{.name = "type",
                            .property = "type",
                            .type = objectdb::IndexType::Hash,
                            .unique = false,
                            .caseSensitive = true},
      valueIndex("userId"),
      valueIndex("senderId"),
      valueIndex("see"),
  });
  return schema;
}

}  // namespace zelvora
