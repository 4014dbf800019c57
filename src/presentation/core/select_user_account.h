#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "domain/models/user_account.h"
#include "presentation/core/user_list_source.h"
#include "presentation/core/x_drop_down_simple.h"

namespace zelvora {

// The picker of a user account of the structure. It reloads the accounts when
// it is built and shows one entry per account (colour square with the photo,
// names, role). With an id to preselect, the account with that id (the
// current user when none has it) is reported at once through the selection
// action, and again at each rebuild; once the user has chosen, a rebuild
// reports the account chosen, so the account reported is always the one
// shown.
class SelectUserAccount : public QWidget {
  Q_OBJECT

 public:
  using Selected = std::function<void(const UserAccount&)>;

  SelectUserAccount(Selected onSelect, std::optional<std::int64_t> preselectedId = std::nullopt,
                    UserListSource* source = UserListSource::current(), QWidget* parent = nullptr);

  // Builds the entries again from the source's list.
  void rebuild();

  XDropDownSimple<UserAccount>* dropDown() const { return dropDown_; }
  // True once the user has chosen an account in the list.
  bool hasChoice() const { return chosenId_.has_value(); }
  // The entry's text: "First Last | " and the role's label in bold.
  static QString entryText(const UserAccount& user);
  // An entry of the list: the account's picture square and its text, the
  // text in the dark ink when `darkInk`, else in the palette's.
  static QWidget* entryWidget(const UserAccount& user, bool darkInk);
  // Two entries are the same account when their ids are.
  static bool sameAccount(const UserAccount& a, const UserAccount& b) { return a.id == b.id; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Selected onSelect_;
  std::optional<std::int64_t> preselectedId_;
  std::optional<std::int64_t> chosenId_;
  UserListSource* source_ = nullptr;
  XDropDownSimple<UserAccount>* dropDown_ = nullptr;
};

}  // namespace zelvora
