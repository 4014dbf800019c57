/*
 * Fills in a missing creation date before a notification is updated, and lists one user's unseen
 * notifications.
 */
#include "domain/providers/notification_message_repository_impl.h"

namespace zelvora {

QCoro::Task<std::int64_t> NotificationMessageRepositoryImpl::update(NotificationMessage& message) {
  // updateRecord() puts the stored record's date back where there is one, so this date lasts only
  // without it.
  if (!message.createAt) message.createAt = Clock::now();
  co_return updateRecord(message);
}

QCoro::Task<std::vector<NotificationMessage>>
NotificationMessageRepositoryImpl::findAllNotificationMessageByUserId(std::int64_t userId) {
  return listRecords(
      [userId](NotificationMessageQuery q) { return q.userIdEqualTo(userId).seeEqualTo(false); });
}

}  // namespace zelvora
