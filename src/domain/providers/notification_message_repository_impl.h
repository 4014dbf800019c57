#pragma once

#include "domain/core/interfaces/notification_message_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/notification_message_schema.h"

namespace zelvora {

// The in-app notifications: the frame without delete.
class NotificationMessageRepositoryImpl final
    : public NotificationMessageRepository,
      public RepositoryFrame<NotificationMessage,
                             &SynchronisationSmartRepository::syncNotificationMessageSchema,
                             NotificationMessageQuery> {
 public:
  QCoro::Task<std::int64_t> insertNotificationMessage(NotificationMessage& message) override;
  QCoro::Task<std::int64_t> updateNotificationMessage(NotificationMessage& message) override;
  QCoro::Task<std::vector<NotificationMessage>> findAllNotificationMessageByUserId(
      std::int64_t userId) override;
  QCoro::Task<> sync(std::int64_t id) override;
};

}  // namespace zelvora
