/*
 * Offers a drop-down of accounts headed by the pseudo-account from tout(), and passes the chosen
 * one to a callback. The constructor first builds a list holding that entry alone, then starts
 * reload(), which fetches the accounts and builds the list again. Both go through rebuild(), which
 * replaces the whole drop-down from entries_, so entries_ must be filled before it is called.
 */
#include "presentation/comptabilite/widgets/select_user_account_nulable.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/detached_task.h"
#include "infrastructure/dal/services/user_account_services.h"
#include "presentation/core/hex_color.h"
#include "presentation/core/network_image.h"
#include "presentation/core/select_user_account.h"

namespace zelvora {
UserAccount SelectUserAccountNulable::tout() {
  return UserAccount{.id = -1, .firstName = "TOUT", .lastName = "", .color = "#ff303f9f"};
}

SelectUserAccountNulable::SelectUserAccountNulable(Selected onSelect,
                                                   std::shared_ptr<UserAccountServices> services,
                                                   QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect)), services_(std::move(services)) {
  setObjectName(QStringLiteral("SelectUserAccountNulable"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  entries_ = {tout()};
  // Gives the picker a usable drop-down at once, before the accounts arrive.
  rebuild();
  startDetached(reload(), "SelectUserAccountNulable getAllUser");
}

QCoro::Task<> SelectUserAccountNulable::reload() {
  QPointer<SelectUserAccountNulable> self(this);
  // The collaborators are pulled once a session: the dashboard's own load
  // pulls them too.
  std::vector<UserAccount> users = co_await services_->getAllUser(Reading::OncePerSession);
  // The widget may have been destroyed during the wait, and entries_ with it.
  if (!self) co_return;
  // Starts afresh so that repeated reloads do not pile up entries: two accounts always give three,
  // with "TOUT" at index 0.
  entries_ = {tout()};
  entries_.insert(entries_.end(), users.begin(), users.end());
  rebuild();
}

void SelectUserAccountNulable::rebuild() {
  std::optional<UserAccount> shown = tout();
  // Carries the current choice over to the new drop-down, so a reload does not throw the user back
  // to "TOUT". The old one is hidden at once but deleted later, from the event loop, in case it is
  // still handling an event.
  if (dropDown_) {
    if (auto chosen = dropDown_->value()) shown = *chosen;
    dropDown_->hide();
    dropDown_->deleteLater();
  }
  std::vector<DropDownItem<UserAccount>> items;
  for (const UserAccount& user : entries_) {
    // The closure holds its own copy of the account, because entries_ is replaced on the next
    // reload.
    items.push_back({user, [user] { return SelectUserAccount::entryWidget(user, false); }});
  }
  dropDown_ = new XDropDownSimple<UserAccount>(
      std::move(items), shown,
      [this](const UserAccount& chosen) {
        if (onSelect_) onSelect_(chosen);
      },
      {.contentPadding = QMargins(8, 0, 8, 0),
       .fontSize = 12,
       .same = SelectUserAccount::sameAccount},
      this);
  dropDown_->setObjectName(QStringLiteral("collaborateurs"));
  layout()->addWidget(dropDown_);
}

}  // namespace zelvora
