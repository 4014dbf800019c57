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
#include "infrastructure/dal/store_report.h"

namespace zelvora {

class PresenceServices;
class UserAccountServices;
class RecordListModel;

// The attendance page of one collaborator: today's record, the account, the
// distance from the structure, the month's hours and the history. Once
// loaded, the page follows the attendance collection: a check-in or check-out
// made elsewhere (the top bar, another device's pull) shows at once.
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
  // The store's report: today's record and the history take the stored
  // records of the collaborator, newest change first.
  void applyStoreChanges(const StoreReport& changes);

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
  // The history holds at most the records its read gives.
  static constexpr std::size_t kHistoryLimit = 100;
  QVariant arguments_;
  RecordListModel* history_ = nullptr;
};

}  // namespace zelvora
