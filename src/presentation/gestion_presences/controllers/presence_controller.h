#pragma once

#include <QUrl>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/page_controller.h"
#include "domain/models/presence.h"
#include "domain/models/user_account.h"

namespace zelvora {

class PresenceServices;
class UserAccountServices;
class RecordListModel;

// The attendance page of one collaborator: today's record, the account, the
// distance from the structure, the month's hours and the history.
class PresenceController : public PageController {
  Q_OBJECT

 public:
  PresenceController(std::shared_ptr<PresenceServices> presenceServices,
                     std::shared_ptr<UserAccountServices> userAccountServices);
  ~PresenceController() override;

  // The page's argument: a map whose "userId" holds the collaborator's id as text.
  void setArguments(const QVariant& arguments) { arguments_ = arguments; }

  QCoro::Task<> onReady() override;
  // Reloads the history under the loading overlay.
  QCoro::Task<> getAllPresence();
  // Negates refreshFlag so the history lines draw again.
  void refreshApp();

  // The directions link to the collaborator's position on a map.
  QUrl mapUrl() const;
  // Opens mapUrl when the system can; reports on the console when it cannot.
  void openMap() const;

  const std::shared_ptr<PresenceServices> presenceServices;
  const std::shared_ptr<UserAccountServices> userAccountServices;

  std::int64_t userId = 0;
  std::vector<Presence> presences;
  bool refreshFlag = false;
  Presence presenceOfDay;
  std::string distanceText = "- m";
  UserAccount viewedUser;
  // The month's hours: the day hours of this month's records, today's included.
  double monthHours = 0;

  // The history as rows for the list view.
  RecordListModel* history() const { return history_; }

 signals:
  void changed();

 private:
  QVariant arguments_;
  RecordListModel* history_ = nullptr;
};

}  // namespace zelvora
