#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>

#include "core/list/record_list_filter.h"
#include "core/list/record_list_model.h"
#include "core/observable.h"
#include "core/page_controller.h"
#include "domain/models/presence.h"
#include "domain/models/user_account.h"
#include "infrastructure/dal/services/presence_services.h"
#include "infrastructure/dal/services/user_account_services.h"

namespace zelvora {

// The collaborators of the current structure and the signed-in user's
// profile: the list and what is shown of it, today's presence of each, the
// forms' accounts, creating (through the backend), saving and deleting.
// Nobody changes their own role, and a structure never loses its last
// manager.
class UserAccountController : public PageController {
  Q_OBJECT

 public:
  using Holder = Observable<std::shared_ptr<UserAccount>>;

  static constexpr const char* kLastManager =
      "Le dernier manager de la structure ne peut pas etre retire";

  UserAccountController(std::shared_ptr<UserAccountServices> userAccountServices,
                        std::shared_ptr<PresenceServices> presenceServices);

  QCoro::Task<> onReady() override;
  // Pulls, then shows the structure's accounts, newest change first, and
  // loads each one's presence of today; the search in force stays.
  QCoro::Task<> getAllUserAccount();
  // Creates the collaborator through the backend with its names, phone, role
  // (EMPLOYER when none), photo and password (saveRecord); its row is
  // upserted, each form gets a new empty account and a toast tells how it
  // went. A failure keeps the forms (the backend client has told why).
  QCoro::Task<> addNewUserAccount(std::shared_ptr<UserAccount> account, bool saveAndBack = true);
  // Saves a changed account (saveRecord), upserts its row and leaves the form
  // page. An empty password keeps the stored one; a new one becomes the
  // device's hash only. The list follows the store's reports.
  QCoro::Task<> updateUserAccount(std::shared_ptr<UserAccount> account);
  // The profile: the signed-in user's session copy first, then the save.
  QCoro::Task<> saveProfile(std::shared_ptr<UserAccount> account);
  // The card goes at once; the list follows the store's report (a failed
  // deletion gives the card back).
  QCoro::Task<> deletedUserAccount(UserAccount account);
  // Accounts whose first or last name holds `text`, ignoring case; all for "".
  void searchUserAccount(const QString& text);
  void refreshApp() { refreshFlag.set(!refreshFlag.value()); }

  // The refusal of a change that would take away the structure's last
  // manager (a role change or a deletion), read from the listed accounts;
  // nullopt when it may go.
  std::optional<QString> refusal(const UserAccount& changed, bool deleting) const;

  // Today's presence of an account once loaded, else null.
  const Presence* presenceOf(std::int64_t accountId) const;

  const std::shared_ptr<UserAccountServices> userAccountServices;
  const std::shared_ptr<PresenceServices> presenceServices;
  RecordListModel* const listUserAccount;
  RecordListFilter* const listUserAccountDisplay;
  Observable<bool> refreshFlag{false};
  std::shared_ptr<Holder> userAccountEdit;
  std::shared_ptr<Holder> userAccountSideForm;

 signals:
  void holdersReplaced();
  void presencesChanged();

 private:
  // Today's attendance of the accounts; with Reading::StoreOnly as stored
  // (no pull, none created), as a report of the store asks.
  QCoro::Task<> loadPresences(std::vector<std::int64_t> ids,
                              Reading reading = Reading::AfterPull);

  std::map<std::int64_t, Presence> presences_;
};

}  // namespace zelvora
