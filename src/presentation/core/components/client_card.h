#pragma once

#include <QColor>

#include "domain/models/client.h"
#include "presentation/core/components/card_actions.h"

namespace zelvora {

// The card of a client in the client list: the type badge (a menu to change
// the type when the role may), the name, the e-mail, the contact chip, and
// "Modifer" and "Supprimer". Actions: "type", "contact", "edit", "delete".
class ClientCard final : public ActionCardDelegate {
  Q_OBJECT

 public:
  static constexpr QColor kChipColor{0xF2, 0xF4, 0xF8};

  // `roleAccess`: the role may open the current route (the badge's menu).
  explicit ClientCard(bool roleAccess, QObject* parent = nullptr);

  // A missing type counts as PARTICULIER.
  static ClientType typeOf(const Client& client);
  // colorFor of the type's label at 90 % opacity.
  static QColor typeColor(ClientType type);

  std::vector<Area> actionAreas(const QRect& card, const QModelIndex& index) const override;
  bool roleAccess() const { return roleAccess_; }

 protected:
  void paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;
  int cardHeight() const override { return 140; }

 private:
  struct Layout {
    QRect badge, name, email, chip, edit, remove;
  };
  Layout layoutOf(const QRect& card, const Client& client) const;

  bool roleAccess_;
};

}  // namespace zelvora
