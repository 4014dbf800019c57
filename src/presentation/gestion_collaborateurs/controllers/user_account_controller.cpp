/*
 * Keeps the list of collaborators and today's presence of each, and carries out their creation,
 * change and deletion. Loading fills the list first and then the presences, one account after
 * another; afterwards store reports keep both up to date. Changes and deletions pass through
 * refusal, which counts the managers in the list, so it must be asked while the account's row is
 * still there. Coroutines hold the services in local shared pointers and watch the controller
 * through a QPointer, since the controller may be destroyed while they wait.
 */
#include "presentation/gestion_collaborateurs/controllers/user_account_controller.h"

#include <QPointer>
#include <exception>

#include "core/detached_task.h"
#include "core/error_text.h"
#include "core/list/record_rows.h"
#include "core/log.h"
#include "core/translation_store.h"
#include "domain/models/console_text.h"
#include "domain/providers/user_account_repository_impl.h"
#include "infrastructure/dal/store_changes.h"
#include "infrastructure/session/session_records.h"
#include "infrastructure/session/session_view.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/follow_rows.h"
#include "presentation/core/save_flow.h"

namespace zelvora {
namespace {

// Gives 0 when nobody is signed in or the session's user has no id.
std::int64_t signedInId() {
  const std::optional<UserAccount> me = SessionView::current().currentUser();
  return me && me->id ? *me->id : 0;
}

}  // namespace

// The filter is built on listUserAccount, so that member must stay declared before
// listUserAccountDisplay in the class: members are initialised in declaration order.
UserAccountController::UserAccountController(std::shared_ptr<UserAccountServices> users,
                                             std::shared_ptr<PresenceServices> presence)
    : userAccountServices(std::move(users)),
      presenceServices(std::move(presence)),
      listUserAccount(makeRecordListModel<UserAccount>(this)),
      listUserAccountDisplay(new RecordListFilter(listUserAccount, this)),
      userAccountEdit(std::make_shared<Holder>(std::make_shared<UserAccount>())),
      userAccountSideForm(std::make_shared<Holder>(std::make_shared<UserAccount>())) {
  listUserAccountDisplay->setSearchColumns({QStringLiteral("firstName"), QStringLiteral("lastName")});
  listUserAccountDisplay->sortBy(QStringLiteral("updateAt"), Qt::DescendingOrder);
  // Accounts created, changed or deleted here or elsewhere (or pulled) take
  // their place; a logout's clearing empties the list.
  followStoreRows<UserAccount>(this, listUserAccount,
                               userAccountServices ? userAccountServices->userAccount : nullptr,
                               UserAccountRepositoryImpl::ofSession);
  // A check-in or check-out (this window's, or pulled) shows on the cards at once.
  StoreChanges::follow(this, [this](const StoreReport& changes) {
    // The report names presence records, whereas presences_ is keyed by account, so the map is
    // scanned to find whose card is concerned. If account 7 holds presence 42 and the report
    // contains 42, account 7 is read again. Accounts with no presence loaded yet are passed over.
    const auto& changed = changes.idsOf(Presence::kClassName);
    std::vector<std::int64_t> accounts;
    for (const auto& [account, presence] : presences_) {
      if (presence.id && changed.contains(*presence.id)) accounts.push_back(account);
    }
    if (!accounts.empty()) {
      // StoreOnly reads what is already stored, so answering a report does not set off another
      // pull.
      startDetached(loadPresences(std::move(accounts), Reading::StoreOnly),
                    "UserAccountController presences");
    }
  });
}

QCoro::Task<> UserAccountController::onReady() { co_await getAllUserAccount(); }

QCoro::Task<> UserAccountController::getAllUserAccount() {
  QPointer<UserAccountController> self(this);
  const std::shared_ptr<UserAccountServices> users = userAccountServices;
  showProcessingOverlay();
  std::vector<UserAccount> list;
  try {
    list = co_await users->getAllUser();
  } catch (const std::exception& e) {
    logError("getAllUserAccount " + errorText(e));
  }
  // Comes before the check on self, so the overlay is taken down even when the controller was
  // destroyed during the wait.
  hideProcessingOverlay();
  if (!self) co_return;
  std::string text = "[";
  std::vector<std::int64_t> ids;
  for (const UserAccount& a : list) {
    text += (text.size() > 1 ? ", " : "") + consoleText(a);
    // The ids are collected here because the records are moved into the model before the presences
    // are loaded.
    if (a.id) ids.push_back(*a.id);
  }
  listUserAccount->setRecords(std::move(list));
  logLine("getAllUserAccount");
  logLine(text + "]");
  co_await loadPresences(std::move(ids));
}

QCoro::Task<> UserAccountController::loadPresences(std::vector<std::int64_t> ids,
                                                   Reading reading) {
  QPointer<UserAccountController> self(this);
  const std::shared_ptr<PresenceServices> presence = presenceServices;
  // The accounts are handled in turn and each result is announced at once, so the cards fill in
  // progressively. A failure is logged for its account only, and the loop goes on with the next.
  for (std::int64_t id : ids) {
    try {
      Presence today;
      if (reading == Reading::StoreOnly) {
        today = presence->storedPresenceForDay(id);
      } else {
        today = co_await presence->findPresenceForDay(id, reading);
      }
      // The controller may have gone during the wait, so this check must precede the first use of
      // presences_.
      if (!self) co_return;
      presences_[id] = std::move(today);
      emit presencesChanged();
    } catch (const std::exception& e) {
      logError("findPresenceForDay " + errorText(e));
      if (!self) co_return;
    }
  }
}

// The result points into presences_, so it must not be kept beyond the life of the controller; a
// later load for the same account overwrites the value it points to.
const Presence* UserAccountController::presenceOf(std::int64_t accountId) const {
  const auto it = presences_.find(accountId);
  return it == presences_.end() ? nullptr : &it->second;
}

// The listed role decides whether the account counts as a manager, because the record passed in
// may already carry the new role. An account without an id or without a row is not refused, and
// neither is a change that leaves the role at MANAGER. A change with no role at all counts as
// giving the role up.
std::optional<QString> UserAccountController::refusal(const UserAccount& changed,
                                                      bool deleting) const {
  if (!changed.id) return std::nullopt;
  const int row = listUserAccount->rowOfId(*changed.id);
  if (row < 0) return std::nullopt;
  const UserAccount& stored = listUserAccount->record<UserAccount>(row);
  if (stored.role != UserRole::MANAGER) return std::nullopt;
  if (!deleting && changed.role == UserRole::MANAGER) return std::nullopt;
  int managers = 0;
  for (int r = 0; r < listUserAccount->rowCount(); ++r) {
    if (listUserAccount->record<UserAccount>(r).role == UserRole::MANAGER) ++managers;
  }
  // The account itself is among those counted, so 1 means it is the only one. With one MANAGER and
  // one EMPLOYER listed, turning the manager into an EMPLOYER is refused; with two managers the
  // count is 2 and it may go.
  if (managers <= 1) return QString::fromStdString(zelvora::tr(kLastManager));
  return std::nullopt;
}

QCoro::Task<> UserAccountController::addNewUserAccount(std::shared_ptr<UserAccount> account,
                                                       bool saveAndBack) {
  const std::shared_ptr<UserAccountServices> users = userAccountServices;
  UserAccount a = account ? *account : UserAccount{};
  SaveSteps<UserAccount> steps{
      // Created through the backend; the record becomes the created account.
      .insert = [users](UserAccount& typed) -> QCoro::Task<std::int64_t> {
        // Missing texts are sent as empty strings and a missing role as EMPLOYER, while the two
        // hours are passed on as they are, set or not.
        UserAccount created = co_await users->createUserAccount(
            typed.firstName.value_or(""), typed.lastName.value_or(""), typed.phone.value_or(""),
            typed.role.value_or(UserRole::EMPLOYER), typed.profileImage.value_or(""),
            typed.password.value_or(""), typed.checkInAt, typed.checkOutAt);
        typed = created;
        co_return created.id.value_or(0);
      },
      .stored =
          [this](const UserAccount& created) {
            listUserAccount->upsert(created);
            // A created account has no entry in presences_ yet, so its presence of today is loaded
            // separately for the new card.
            startDetached(loadPresences({*created.id}), "UserAccountController presences");
          },
      // The side form only ever creates: it never shares the edited account.
      .reset =
          [this] {
            // The holders themselves are replaced, not just their values, so anyone connected to
            // the old ones must connect again. The signal comes last so that its listeners already
            // find both new holders.
            userAccountEdit = std::make_shared<Holder>(std::make_shared<UserAccount>());
            userAccountSideForm = std::make_shared<Holder>(std::make_shared<UserAccount>());
            emit holdersReplaced();
          },
      .back = saveAndBack,
      .what = "addNewUserAccount",
      .failureTold = true};
  co_await saveRecord(this, std::move(a), std::move(steps));
}

QCoro::Task<> UserAccountController::updateUserAccount(std::shared_ptr<UserAccount> account) {
  // Its save button holds through the read before the save too.
  const SaveHold hold = SaveHold::current();
  QPointer<UserAccountController> self(this);
  const std::shared_ptr<UserAccountServices> users = userAccountServices;
  UserAccount a = account ? *account : UserAccount{};
  if (a.password && a.password->empty()) a.password.reset();
  // Nobody changes their own role: the stored one stays.
  if (a.id && *a.id == signedInId()) {
    // The role is read from the stored account; the session's role serves only when no stored
    // account is found.
    showProcessingOverlay();
    const std::optional<UserAccount> stored = co_await users->getUserById(*a.id);
    hideProcessingOverlay();
    const std::optional<UserAccount> me = SessionView::current().currentUser();
    a.role = stored ? stored->role : (me ? me->role : std::nullopt);
  }
  if (!self) co_return;
  // Asked after the signed-in user's own role has been put back. A sole manager who picks another
  // role in the form and corrects a phone number is thus a MANAGER again here, and the save goes
  // through.
  if (const std::optional<QString> refused = refusal(a, false)) {
    CustomToast::errorToast(*refused);
    co_return;
  }
  // Serves as both insert and update, since either way the account goes through updateUser. The
  // record is replaced only if the answer has an id; otherwise it stays as typed and 0 is
  // returned.
  const auto store = [users](UserAccount& changed) -> QCoro::Task<std::int64_t> {
    UserAccount saved = co_await users->updateUser(changed);
    if (saved.id) changed = saved;
    co_return saved.id.value_or(0);
  };
  SaveSteps<UserAccount> steps{
      .insert = store,
      .update = store,
      .stored = [this](const UserAccount& saved) { listUserAccount->upsert(saved); },
      .back = true,
      .what = "updateUserAccount"};
  co_await saveRecord(this, std::move(a), std::move(steps));
}

QCoro::Task<> UserAccountController::saveProfile(std::shared_ptr<UserAccount> account) {
  QPointer<UserAccountController> self(this);
  // Without an id there is no account to change, so the record goes down the creation path
  // instead.
  if (!account || !account->id) {
    co_await addNewUserAccount(std::move(account));
    co_return;
  }
  UserAccount mine = *account;
  // The role stays the stored one whatever the record says.
  if (const std::optional<UserAccount> me = SessionView::current().currentUser()) mine.role = me->role;
  if (mine.password && mine.password->empty()) mine.password.reset();
  // A failure on the session copy is logged and does not stop the save of the account below.
  try {
    co_await updateUsersInfo(mine);
  } catch (const std::exception& e) {
    logError("saveProfile " + errorText(e));
  }
  if (!self) co_return;
  // Already stored with its password's hash: the save goes on without it.
  mine.password.reset();
  co_await updateUserAccount(std::make_shared<UserAccount>(std::move(mine)));
}

QCoro::Task<> UserAccountController::deletedUserAccount(UserAccount account) {
  QPointer<UserAccountController> self(this);
  const std::shared_ptr<UserAccountServices> users = userAccountServices;
  // The signed-in user's own account is left alone, without a message.
  if (account.id && *account.id == signedInId()) co_return;
  // Must come before the row is removed: refusal looks the account up in the list, and once its
  // row is gone it would find nothing to refuse.
  if (const std::optional<QString> refused = refusal(account, true)) {
    CustomToast::errorToast(*refused);
    co_return;
  }
  // The card goes at once; the store's report confirms it.
  if (account.id) listUserAccount->remove(*account.id);
  bool deleted = false;
  try {
    deleted = co_await users->deleteUser(account);
  } catch (const std::exception& e) {
    logError("deletedUserAccount " + errorText(e));
  }
  if (!self) co_return;
  if (deleted) {
    co_await storeReported();
  } else {
    // Not deleted: the card comes back as stored.
    const std::vector<UserAccount> kept =
        account.id ? users->userAccount->storedRecords({*account.id}) : std::vector<UserAccount>{};
    // The card is rebuilt from the stored record rather than from the `account` argument, which
    // was copied earlier. A record that liveInStructure turns down stays off the list.
    for (const UserAccount& stored : kept) {
      if (liveInStructure(stored)) listUserAccount->upsert(stored);
    }
  }
  if (!self) co_return;
  refreshApp();
}

void UserAccountController::searchUserAccount(const QString& text) {
  // Only the filter changes; the records in listUserAccount stay, so clearing the text shows them
  // again without a new load.
  listUserAccountDisplay->setSearchText(text);
}

}  // namespace zelvora
