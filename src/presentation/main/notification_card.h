#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "domain/models/notification_message.h"
#include "domain/models/user_account.h"

class QLabel;

namespace zelvora {

// The card of one notification in the panel: its sender (once found in the
// local database), its label, title and subtitle, and "Details", which runs
// the action with the notification. A deleted notification shows nothing.
class NotificationCard : public QWidget {
  Q_OBJECT

 public:
  using Action = std::function<void(const NotificationMessage&)>;

  NotificationCard(NotificationMessage notification, Action action, QWidget* parent = nullptr);

  const NotificationMessage& notification() const { return notification_; }
  const std::optional<UserAccount>& sender() const { return sender_; }
  QWidget* detailsButton() const { return details_; }

  // Runs the action, as "Details" does.
  void press();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  NotificationMessage notification_;
  Action action_;
  std::optional<UserAccount> sender_;
  QWidget* details_ = nullptr;
};

}  // namespace zelvora
