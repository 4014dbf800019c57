#pragma once

#include <QCoroTask>
#include <cstdint>
#include <vector>

#include "domain/core/interfaces/record_repository.h"
#include "domain/models/notification_message.h"

namespace zelvora {

// The in-app notifications; they are never deleted, only marked seen.
class NotificationMessageRepository : public RecordRepository<NotificationMessage> {
 public:
  QCoro::Task<std::int64_t> insertNotificationMessage(NotificationMessage& message) {
    return insert(message);
  }
  // Renews updateAt, sets createAt when empty, stores and starts the push.
  QCoro::Task<std::int64_t> updateNotificationMessage(NotificationMessage& message) {
    return update(message);
  }
  // After a pull: the recipient's unseen messages of the current structure.
  virtual QCoro::Task<std::vector<NotificationMessage>> findAllNotificationMessageByUserId(
      std::int64_t userId) = 0;
};

}  // namespace zelvora
