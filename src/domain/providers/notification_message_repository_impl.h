/*
 * Declares the repository of in-app notifications: update is replaced to fill a missing creation
 * date, and the list pulls first, then reads one user's unseen notifications in the current
 * structure.
 */
#pragma once

#include "domain/core/interfaces/notification_message_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/notification_message_schema.h"

namespace zelvora {

// The in-app notifications: the frame without delete.
class NotificationMessageRepositoryImpl final
    : public RepositoryFrame<NotificationMessageRepository, NotificationMessageQuery> {
 public:
  QCoro::Task<std::vector<NotificationMessage>> findAllNotificationMessageByUserId(
      std::int64_t userId) override;

 protected:
  QCoro::Task<std::int64_t> update(NotificationMessage& message) override;
};

}  // namespace zelvora
