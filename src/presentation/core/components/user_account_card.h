#pragma once

#include <cstdint>
#include <functional>

#include "domain/models/presence.h"
#include "domain/models/user_account.h"
#include "presentation/core/components/card_actions.h"

namespace zelvora {

// The card of a collaborator: portrait in the account's colour, name, role
// and today's presence once known; the contact chip (with access, not on the
// signed-in user's own card); "Modifier" and "Bannir" where given, and
// "Presence". Actions: "contact", "edit", "delete", "presence".
class UserAccountCard final : public ActionCardDelegate {
  Q_OBJECT

 public:
  // Today's presence of an account, or null while it is not loaded.
  using PresenceOf = std::function<const Presence*(std::int64_t accountId)>;

  // `roleAccess`: the role may open the current route. `withActions`: edit
  // and delete are offered (other accounts than the signed-in user's).
  UserAccountCard(bool roleAccess, bool withActions, std::int64_t signedInId, PresenceOf presenceOf,
                  QObject* parent = nullptr);

  // The label of the account's role, GERANT's for an account without one.
  static QString roleLabel(const UserAccount& account);
  // "Présent(e) aujourd'hui" or "Absent(e) aujourd'hui".
  static QString presenceLabel(const Presence& presence);

  std::vector<Area> actionAreas(const QRect& card, const QModelIndex& index) const override;

 protected:
  void paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;
  int cardHeight() const override { return 122; }

 private:
  struct Layout {
    QRect portrait, name, role, badge, chip, edit, remove, presence;
  };
  Layout layoutOf(const QRect& card, const UserAccount& account) const;
  bool isOwn(const UserAccount& account) const;

  bool roleAccess_;
  bool withActions_;
  std::int64_t signedInId_;
  PresenceOf presenceOf_;
};

}  // namespace zelvora
