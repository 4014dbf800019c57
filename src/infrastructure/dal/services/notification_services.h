/*
 * Forwards the reading and saving of in-app notifications to one shared repository and returns its
 * tasks untouched.
 */
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "domain/providers/notification_message_repository_impl.h"

namespace zelvora {

// The in-app notifications.
class NotificationServices {
 public:
  NotificationServices()
      : notificationMessage(
            sharedRepository<NotificationMessageRepository, NotificationMessageRepositoryImpl>()) {}

  // The message is passed by reference, so the caller must not let it go before the task ends; the
  // same holds for the update.
  QCoro::Task<std::int64_t> insertNotificationMessage(NotificationMessage& m) {
    return notificationMessage->insertNotificationMessage(m);
  }
  QCoro::Task<std::int64_t> updateNotificationMessage(NotificationMessage& m) {
    return notificationMessage->updateNotificationMessage(m);
  }
  QCoro::Task<std::vector<NotificationMessage>> findAllNotificationMessageByUserId(
      std::int64_t userId) {
    return notificationMessage->findAllNotificationMessageByUserId(userId);
  }

  const std::shared_ptr<NotificationMessageRepository> notificationMessage;
};

}  // namespace zelvora
