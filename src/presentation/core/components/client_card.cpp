/*
 * Paints a client's card and names the areas on it that react to clicks. actionAreas and paintCard
 * both take their rectangles from layoutOf, so a change of geometry made there keeps the drawing
 * and the click areas together. A missing or deleted record paints nothing and offers no action.
 * With roleAccess_ the type badge grows by an arrow and becomes an action of its own.
 */
#include "presentation/core/components/client_card.h"

#include <QPainter>
#include <algorithm>
#include <tuple>

#include "core/log.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/color_for.h"
#include "presentation/core/components/menu_client.h"
#include "presentation/core/x_button.h"
#include "presentation/core/palette.h"

namespace zelvora {
namespace {

QString labelOf(ClientType type) { return QString::fromLatin1(enumLabel(type).data()); }

}  // namespace

ClientCard::ClientCard(bool roleAccess, QObject* parent)
    : ActionCardDelegate(parent), roleAccess_(roleAccess) {}

ClientType ClientCard::typeOf(const Client& client) {
  return client.clientType.value_or(ClientType::PARTICULIER);
}

QColor ClientCard::typeColor(ClientType type) {
  QColor c = colorFor(enumLabel(type)).toQColor();
  c.setAlphaF(0.9f);
  return c;
}

ClientCard::Layout ClientCard::layoutOf(const QRect& card, const Client& client) const {
  Layout l;
  // Measured at the size and weight the pill draws with. The 12 is room around the text, 8 of it
  // taken by the pill's own inset, and the 16 is for the arrow: a label 60 wide gives a badge of
  // 72, or 88 with the arrow.
  const int badgeWidth = card_paint::textWidth(labelOf(typeOf(client)),
                                               card_paint::kSmallestPixels, 500) + 12 +
                         (roleAccess_ ? 16 : 0);
  l.badge = QRect(card.left(), card.top(), badgeWidth, 20);
  l.chip = contactCardChip(card, QString::fromStdString(client.telephone.value_or("")));
  // Name and e-mail give up the chip's width and 10 more: a card 300 wide with a chip of 90 leaves
  // them 200, and longer text is elided.
  const int textWidth = card.width() - l.chip.width() - 10;
  l.name = QRect(card.left(), card.top() + 26, textWidth, 24);
  l.email = QRect(card.left(), card.top() + 52, textWidth, 18);
  std::tie(l.edit, l.remove) = contactCardButtons(card, 96);
  return l;
}

std::vector<ActionCardDelegate::Area> ClientCard::actionAreas(const QRect& card,
                                                              const QModelIndex& index) const {
  const Client* client = recordOf<Client>(index);
  if (!client || client->deleteAt) return {};
  const Layout l = layoutOf(card, *client);
  std::vector<Area> areas;
  // Without role access the badge is still painted but does not react to clicks.
  if (roleAccess_) areas.push_back({QStringLiteral("type"), l.badge});
  areas.push_back({QStringLiteral("contact"), l.chip});
  areas.push_back({QStringLiteral("edit"), l.edit});
  areas.push_back({QStringLiteral("delete"), l.remove});
  return areas;
}

void ClientCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                           const QStyleOptionViewItem&) const {
  const Client* client = recordOf<Client>(index);
  if (!client || client->deleteAt) return;
  const Layout l = layoutOf(card, *client);
  const ClientType type = typeOf(*client);
  const QColor ink = readableInk(typeColor(type));
  // The label's pill stops 16 short of the badge's end, so the text is centred beside the arrow
  // and not beneath it.
  card_paint::pill(p, roleAccess_ ? l.badge.adjusted(0, 0, -16, 0) : l.badge, typeColor(type),
                   labelOf(type), ink, card_paint::kSmallestPixels, 5);
  if (roleAccess_) {
    p.save();
    // Ends flush with the badge and overlaps the pill by 2, which leaves no gap: in a badge 88
    // wide the pill covers 0 to 71 and the arrow 70 to 87.
    QRect arrow(l.badge.right() - 17, l.badge.top(), 18, 20);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(typeColor(type));
    p.drawRoundedRect(arrow, 5, 5);
    p.drawPixmap(arrow.left() + 1, arrow.top() + 2, AppIcons::glyph(Glyph::arrowDropDown, ink, 16));
    p.restore();
  }
  card_paint::line(p, l.name, QString::fromStdString(client->nomComplet.value_or("")), kDark, 15,
                   800);
  // Without an e-mail its line stays blank; nothing moves up.
  if (client->email) {
    card_paint::line(p, l.email, QString::fromStdString(*client->email), QColor(0x49, 0x4C, 0x5D),
                     12);
  }
  paintContactChip(p, l.chip, QString::fromStdString(client->telephone.value_or("")), kChipColor);
  card_paint::pill(p, l.edit, AppColors::primaryMain.toQColor(), QStringLiteral("MODIFER"), kDark,
                   card_paint::kSmallestPixels, 8, QColor(0xC2, 0xC3, 0xC9));
  card_paint::pill(p, l.remove, XButton::deleteRed(), QStringLiteral("SUPPRIMER"), kLight,
                   card_paint::kSmallestPixels, 8);
}

}  // namespace zelvora
