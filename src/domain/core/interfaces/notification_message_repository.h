#pragma once

#include <QCoroTask>
#include <cstdint>
#include <vector>

#include "domain/models/notification_message.h"

namespace zelvora {

// The in-app notifications; they are never deleted, only marked seen.
class NotificationMessageRepository {
 public:
  virtual ~NotificationMessageRepository() = default;

  virtual QCoro::Task<std::int64_t> insertNotificationMessage(NotificationMessage& message) = 0;
  // Renews updateAt, sets createAt when empty, stores and starts the push.
  virtual QCoro::Task<std::int64_t> updateNotificationMessage(NotificationMessage& message) = 0;
  // After a pull: the recipient's unseen messages of the current structure.
  virtual QCoro::Task<std::vector<NotificationMessage>> findAllNotificationMessageByUserId(
      std::int64_t userId) = 0;
  virtual QCoro::Task<> sync(std::int64_t id) = 0;
};

}  // namespace zelvora
