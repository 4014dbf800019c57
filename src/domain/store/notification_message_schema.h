#pragma once

#include <cstdint>

#include "domain/models/notification_message.h"
#include "domain/store/codec_names.h"
#include "domain/store/query_ops.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(NotificationMessage, notificationMessage)

// In-app notifications between users, under their `id`.
const objectdb::CollectionSchema& NotificationMessageSchema();

class NotificationMessageQuery
    : public store::QueryOps<NotificationMessage, NotificationMessageQuery> {
 public:
  using QueryOps::QueryOps;

  NotificationMessageQuery userIdEqualTo(std::int64_t userId) const {
    return filter(objectdb::Filter::equalTo("userId", objectdb::QueryValue(userId)));
  }
  // A notification whose `see` is empty matches neither true nor false.
  NotificationMessageQuery seeEqualTo(bool see) const {
    return filter(objectdb::Filter::equalTo("see", objectdb::QueryValue(see)));
  }
};

// The NotificationMessage collection as a query.
inline NotificationMessageQuery notificationMessages(objectdb::ObjectDb& db) {
  return store::collectionQuery<NotificationMessageQuery, NotificationMessage>(db);
}

}  // namespace zelvora
