/*
 * Lays out, paints and makes clickable a collaborator's card. layoutOf decides where the parts go
 * and which ones exist; paintCard draws from it and actionAreas takes its click areas from it, so
 * what is seen and what reacts stay together. An optional part that is not offered keeps a null
 * rectangle, which both methods read as absent. A row without a record, or with a deleted account,
 * paints nothing and offers no action.
 */
#include "presentation/core/components/user_account_card.h"

#include <QPainter>
#include <algorithm>
#include <tuple>

#include "presentation/core/components/menu_client.h"
#include "presentation/core/color_for.h"
#include "presentation/core/hex_color.h"
#include "presentation/core/x_button.h"
#include "presentation/core/palette.h"
#include "presentation/core/components/card_picture.h"

namespace zelvora {

UserAccountCard::UserAccountCard(bool roleAccess, bool withActions, std::int64_t signedInId,
                                 PresenceOf presenceOf, QObject* parent)
    : ActionCardDelegate(parent),
      roleAccess_(roleAccess),
      withActions_(withActions),
      signedInId_(signedInId),
      presenceOf_(std::move(presenceOf)) {}

QString UserAccountCard::roleLabel(const UserAccount& account) {
  // Only a pointer reaches fromLatin1, which reads up to a terminating zero, so the label must end
  // with one.
  return QString::fromLatin1(enumLabel(account.role.value_or(UserRole::GERANT)).data());
}

// A presence record without a check-in counts as absent. That differs from having no record yet,
// for which paintCard draws no badge at all.
QString UserAccountCard::presenceLabel(const Presence& presence) {
  return presence.checkInAt ? QStringLiteral("Présent(e) aujourd'hui")
                            : QStringLiteral("Absent(e) aujourd'hui");
}

bool UserAccountCard::isOwn(const UserAccount& account) const {
  // An account without an id is compared as 0, so it is taken for the user's own only if the
  // signed-in id is 0 as well.
  return account.id.value_or(0) == signedInId_;
}

// QRect::right() and bottom() are the last pixel inside, hence the odd offsets. For a card at x 0
// and 300 wide, right() is 299: the portrait ends at 49, the texts start at 60, and the presence
// button covers 204 to 299, flush with the edge.
UserAccountCard::Layout UserAccountCard::layoutOf(const QRect& card,
                                                  const UserAccount& account) const {
  Layout l;
  l.portrait = QRect(card.left(), card.top(), 50, 50);
  const bool chip = roleAccess_ && !isOwn(account);
  if (chip) l.chip = contactCardChip(card, QString::fromStdString(account.phone.value_or("")));
  const int textLeft = l.portrait.right() + 11;
  // A chip that is not offered has width 0, so the texts take its room: in that 300 wide card they
  // get 229, or 149 beside a chip 80 wide.
  const int textWidth = card.right() - textLeft - l.chip.width() - 10;
  l.name = QRect(textLeft, card.top(), textWidth, 22);
  l.role = QRect(textLeft, card.top() + 22, textWidth, 16);
  l.badge = QRect(textLeft, card.top() + 40, 150, 18);
  const bool actions = withActions_ && !isOwn(account);
  if (actions) std::tie(l.edit, l.remove) = contactCardButtons(card, 84);
  l.presence = QRect(card.right() - 95, card.bottom() - 27, 96, 28);
  return l;
}

std::vector<ActionCardDelegate::Area> UserAccountCard::actionAreas(const QRect& card,
                                                                   const QModelIndex& index) const {
  const UserAccount* account = recordOf<UserAccount>(index);
  // Must stay the same test as in paintCard, or a card left blank would still react to clicks.
  if (!account || account->deleteAt) return {};
  const Layout l = layoutOf(card, *account);
  std::vector<Area> areas;
  if (!l.chip.isNull()) areas.push_back({QStringLiteral("contact"), l.chip});
  if (!l.edit.isNull()) areas.push_back({QStringLiteral("edit"), l.edit});
  if (!l.remove.isNull()) areas.push_back({QStringLiteral("delete"), l.remove});
  // Offered on every card that is not deleted, the user's own included.
  areas.push_back({QStringLiteral("presence"), l.presence});
  return areas;
}

void UserAccountCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                                const QStyleOptionViewItem& option) const {
  const UserAccount* account = recordOf<UserAccount>(index);
  if (!account || account->deleteAt) return;
  const Layout l = layoutOf(card, *account);
  const QString name = QString::fromStdString(account->firstName.value_or("")) + " " +
                       QString::fromStdString(account->lastName.value_or("")) + " ";
  card_paint::picture(p, l.portrait,
                      {.address = QString::fromStdString(account->profileImage.value_or("")),
                       .ground = HexColor::fromHex(account->color).toQColor(),
                       .initialOf = name},
                      option, index);
  card_paint::line(p, l.name, name, kDark, 15, 700);
  card_paint::line(p, l.role, roleLabel(*account), QColor(0x49, 0x4C, 0x5D), 12);
  // A lookup that is not set and one that returns null both mean that the presence is unknown. It
  // is asked at each paint, so a presence loaded later shows at the next repaint.
  if (const Presence* presence = presenceOf_ ? presenceOf_(account->id.value_or(0)) : nullptr) {
    const bool present = presence->checkInAt.has_value();
    const QString label = presenceLabel(*presence);
    QRect badge = l.badge;
    // The width set by layoutOf is replaced to fit the label: a text 110 wide gives a badge of
    // 124, which leaves 7 on either side if centred.
    badge.setWidth(card_paint::textWidth(label, card_paint::kSmallestPixels, 500) + 14);
    const QColor ground = present ? QColor(0x2C, 0x85, 0x1E) : QColor(0xFF, 0x52, 0x52);
    card_paint::pill(p, badge, ground, label, readableInk(ground), card_paint::kSmallestPixels, 5);
  }
  if (!l.chip.isNull()) {
    paintContactChip(p, l.chip, QString::fromStdString(account->phone.value_or("")),
                     QColor(0xF2, 0xF4, 0xF8));
  }
  if (!l.edit.isNull()) {
    card_paint::pill(p, l.edit, AppColors::primaryMain.toQColor(), QStringLiteral("MODIFIER"),
                     kDark, card_paint::kSmallestPixels, 8, QColor(0xC2, 0xC3, 0xC9));
  }
  if (!l.remove.isNull()) {
    card_paint::pill(p, l.remove, XButton::deleteRed(), QStringLiteral("BANNIR"), kLight,
                     card_paint::kSmallestPixels, 8);
  }
  card_paint::pill(p, l.presence, QColor(0xE1, 0xE1, 0xE4), QStringLiteral("PRESENCE"), kDark,
                   card_paint::kSmallestPixels, 8);
}

}  // namespace zelvora
