/*
 * Paints a task as a card in a list view and turns clicks on it into menus, dialogs and callbacks.
 * geometryOf computes the clickable rectangles and the height; sizeHint, paintCard, actionAreas
 * and helpEvent all call it. paintCard advances its own y through the same sections, so a changed
 * row height must be changed in both, and in stripHeight for the expanded part. runAction receives
 * the names given out by actionAreas, updates the record in the model and hands the changed task
 * to the callbacks for saving.
 */
#include "presentation/gestion_taches/widgets/tache_card.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "core/clock.h"
#include "core/detached_task.h"
#include "core/list/record_list_model.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/color_for.h"
#include "presentation/core/components/card_actions.h"
#include "presentation/core/confirm_dialog.h"
#include "presentation/core/date_format.h"
#include "presentation/core/x_button.h"
#include "presentation/core/palette.h"
#include "presentation/core/widget_text.h"
#include "presentation/core/components/card_picture.h"

namespace zelvora {
namespace {

// These heights are shared by the measuring and the painting code; a literal in one of them that
// departs from these would shift the click areas away from the drawing.
constexpr int kBadgeHeight = 22;
constexpr int kButtonHeight = 30;
constexpr int kButtonGap = 8;
constexpr int kHeader = 16;
constexpr int kValue = 18;
constexpr int kSectionTitle = 22;
constexpr int kProductLine = 38;
constexpr int kMeasureRow = 20;

const QColor kMutedInk{0x6B, 0x6B, 0x75};

// A missing date prints the present moment, read anew at each paint.
QString dateText(const std::optional<DateTime>& at) {
  return QString::fromStdString(
      getLocalFullFormatDateTime1().format(at.value_or(Clock::now()).toLocal()));
}

// One button has two roles: a task must be cancelled before the same place offers to delete it.
QString buttonLabel(bool cancelled) {
  return cancelled ? QStringLiteral("Supprimer la tache") : QStringLiteral("Annuler la tache");
}


// A task without status counts as EN_COURS, the default statusLabel uses too, so badge and button
// agree.
bool cancelled(const Tache& t) {
  return t.tacheStatus.value_or(TacheStatus::EN_COURS) == TacheStatus::ABANDONNE;
}

// Height of the sections shown when a card is open; empty or missing sections add nothing. Two
// products give 22 + 2 * 38 = 98, and three measures give 22 + 16 + 3 * 20 + 4 = 102. The
// conditions and sums must mirror the expanded part of paintCard.
int stripHeight(const Tache& t) {
  int h = 0;
  if (t.equipements && !t.equipements->empty()) {
    h += kSectionTitle + kProductLine * static_cast<int>(t.equipements->size());
  }
  if (t.mesures && !t.mesures->empty()) {
    h += kSectionTitle + kHeader + kMeasureRow * static_cast<int>(t.mesures->size()) + 4;
  }
  if (t.catalogue && t.catalogue->urlsImages && !t.catalogue->urlsImages->empty()) {
    // 104 is a picture of 100 with 2 pixels above and 2 below. A second row of pattern pictures
    // adds another 104 but no title.
    h += kSectionTitle + 104;
    if (t.catalogue->urlsImagesPatron && !t.catalogue->urlsImagesPatron->empty()) h += 104;
  }
  if (t.urlsImagesEquipementClient && !t.urlsImagesEquipementClient->empty()) {
    h += kSectionTitle + 104;
  }
  if (t.urlsImagesProduitFini && !t.urlsImagesProduitFini->empty()) h += kSectionTitle + 104;
  return h;
}

void cross(QPainter& p, const QRect& at) {
  p.setPen(QPen(kMutedInk, 1.6));
  // Insets the strokes by 6, so a 28 pixel box shows a 16 pixel cross while the whole box stays
  // clickable.
  const QRect c = at.adjusted(6, 6, -6, -6);
  p.drawLine(c.topLeft(), c.bottomRight());
  p.drawLine(c.topRight(), c.bottomLeft());
}

// Splits the width in three and elides each text 4 pixels short of its column: 300 wide gives
// columns of 100 and texts of at most 96. Texts after the third are ignored. geometryOf places the
// contact areas on the third column with the same division.
void columns3(QPainter& p, int left, int y, int width, int height, const QStringList& texts,
              const QFont& font, const QColor& color) {
  p.setFont(font);
  p.setPen(color);
  const int w = width / 3;
  const QFontMetrics fm(font);
  for (int i = 0; i < texts.size() && i < 3; ++i) {
    p.drawText(QRect(left + i * w, y, w - 4, height), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(texts[i], Qt::ElideRight, w - 4));
  }
}

void underlined(QPainter& p, const QRect& at, const QString& title) {
  QFont f = card_paint::font(13, QFont::DemiBold);
  f.setUnderline(true);
  p.setFont(f);
  p.setPen(kDark);
  p.drawText(at, Qt::AlignLeft | Qt::AlignVCenter, title);
}

// A tile with the picture at `address` over `ground` (the ground alone while
// it comes or without one).
void pictureTile(QPainter& p, const QRect& at, const std::string& address, const QColor& ground,
                 const QStyleOptionViewItem& option, const QModelIndex& index) {
  card_paint::picture(p, at,
                      {.address = QString::fromStdString(address), .ground = ground, .radius = 5},
                      option, index);
}

void imageStrip(QPainter& p, int left, int y, int width, const std::vector<std::string>& images,
                QSize size, const QStyleOptionViewItem& option, const QModelIndex& index) {
  int x = left;
  // Stops at the first picture that would cross the right edge. With a width of 300 and pictures
  // of 65, the steps of 71 leave room for four, the last ending at 278.
  for (std::size_t i = 0; i < images.size() && x + size.width() <= left + width; ++i) {
    pictureTile(p, QRect(x, y + 2, size.width(), size.height()), images[i],
                QColor(0xE9, 0xEA, 0xEE), option, index);
    x += size.width() + 6;
  }
}

void paintButton(QPainter& p, const QRect& at, const QString& label, const QColor& fill,
                 const QColor& color) {
  QPainterPath path;
  path.addRoundedRect(QRectF(at).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  p.fillPath(path, fill);
  p.setFont(card_paint::font(11, QFont::DemiBold));
  p.setPen(color);
  // Drawn in capitals, which is why geometryOf measures the upper-case label in this same font.
  p.drawText(at, Qt::AlignCenter, label.toUpper());
}

}  // namespace

// Access is looked up once, here; a later change of role needs a new delegate to show or hide the
// actions.
TacheCard::TacheCard(Callbacks callbacks, const std::string& route, QObject* parent)
    : ActionCardDelegate(parent),
      callbacks_(std::move(callbacks)),
      access_(Routes::haveRoleAccess(route)) {}

void TacheCard::installOn(QListView* view) {
  install(view);
  // Cards differ in height. With uniform sizes Qt would apply one item's size to every row.
  view->setUniformItemSizes(false);
  view_ = view;
}

QString TacheCard::statusLabel(const Tache& t) {
  return labelOf(t.tacheStatus.value_or(TacheStatus::EN_COURS));
}

// Without an assignee the name is empty; a missing first or last name still leaves the space
// between them.
QString TacheCard::assigneeName(const Tache& t) {
  if (!t.employeAccount) return {};
  return textOrEmpty(t.employeAccount->firstName) + QStringLiteral(" ") + textOrEmpty(t.employeAccount->lastName);
}

// Caches text widths per font, since geometryOf asks for the same few labels at each layout, paint
// and click.
int TacheCard::advance(const QFont& font, const QString& text) const {
  auto at = std::find_if(widths_.begin(), widths_.end(),
                         [&font](const auto& measured) { return measured.first == font; });
  if (at == widths_.end()) {
    // A fifth font empties the whole cache, which bounds the number of fonts kept. The iterator is
    // then taken from the insert, as clear has invalidated the former one.
    if (widths_.size() >= 4) widths_.clear();
    at = widths_.insert(widths_.end(), {font, {}});
  }
  const auto known = at->second.constFind(text);
  if (known != at->second.constEnd()) return *known;
  const int width = QFontMetrics(font).horizontalAdvance(text);
  at->second.insert(text, width);
  return width;
}

bool TacheCard::isExpanded(const Tache& t) const {
  // Open cards are remembered by id, not by row, so the state survives sorting and filtering.
  // Tasks without an id share the key 0.
  return expanded_.contains(t.id.value_or(0));
}

// Walks down the card as paintCard does, but draws nothing. A closed card with label and
// description, without assignee or client, reaches 22 + 8 + 20 + 18 + 44 = 112; the gap of 4 and a
// button row of 30 bring its height to 146.
TacheCard::Geometry TacheCard::geometryOf(const QRect& card, const Tache& t) const {
  Geometry g;
  // A deleted task gets empty rectangles and height 0, so nothing on it can be hit.
  if (t.deleteAt) return g;
  const QString badge = statusLabel(t) + (access_ ? QStringLiteral(" \u25BE") : QString());
  // Measures the badge text in the font paintCard uses, arrow included, plus 20 for the padding.
  const int badgeW =
      advance(card_paint::font(card_paint::kSmallestPixels, QFont::Light), badge) + 20;
  g.status = QRect(card.left(), card.top(), std::min(badgeW, card.width()), kBadgeHeight);
  int y = card.top() + kBadgeHeight + 8;
  // A label that is present but empty still takes its line, while an empty description takes none;
  // paintCard tests both the same way.
  if (t.label) y += 20;
  if (t.description && !t.description->empty()) y += 18;
  y += 4 + kHeader + kValue + 6;  // dates
  const int third = card.width() / 3;
  if (t.employeAccount) {
    g.assigneeContact = QRect(card.left() + 2 * third, y + kHeader, third, kValue);
    y += kHeader + kValue + 6;
  }
  if (t.client) {
    g.clientContact = QRect(card.left() + 2 * third, y + kHeader, third, kValue);
    y += kHeader + kValue + 6;
  }
  if (isExpanded(t)) {
    // A separate cursor for the crosses: y itself moves past all the open sections in one step
    // through stripHeight.
    int py = y;
    if (t.equipements && !t.equipements->empty()) {
      py += kSectionTitle;
      for (std::size_t i = 0; i < t.equipements->size(); ++i) {
        g.productCrosses.push_back(QRect(card.right() - 27, py + 4, 28, 28));
        py += kProductLine;
      }
    }
    y += stripHeight(t);
  }
  const QString more = isExpanded(t) ? QStringLiteral("Voir moins") : QStringLiteral("Voir plus");
  const QString second = buttonLabel(cancelled(t));
  const QFont buttons = card_paint::font(11, QFont::DemiBold);
  const int moreW = advance(buttons, more.toUpper()) + 22;
  const int editW = advance(buttons, QStringLiteral("MODIFIER")) + 22;
  const int secondW = advance(buttons, second.toUpper()) + 22;
  // A narrow card puts the actions on a row of their own under "Voir plus".
  const bool twoRows = access_ && moreW + editW + secondW + 2 * kButtonGap > card.width();
  const int rows = twoRows ? 2 : 1;
  g.buttonRow = QRect(card.left(), y + 4, card.width(),
                      rows * kButtonHeight + (rows - 1) * kButtonGap);
  g.more = QRect(card.left(), g.buttonRow.top(), moreW, kButtonHeight);
  if (access_) {
    // Aligns the actions with the bottom of the row area: the same line as "Voir plus" with one
    // row, 38 pixels lower with two.
    const int top = g.buttonRow.bottom() + 1 - kButtonHeight;
    // QRect::right() is left + width - 1, so one is added to get the true edge; the same holds for
    // bottom() here.
    const int right = card.right() + 1;
    // Takes at most half the card, which leaves space for the edit button on a narrow one.
    g.cancelOrDelete = QRect(right - std::min(secondW, card.width() / 2), top,
                             std::min(secondW, card.width() / 2), kButtonHeight);
    // Gets what is left beside the other button: on a card 300 wide whose right button takes 150,
    // at most 150 - 8 = 142.
    const int w = std::min(editW, g.cancelOrDelete.left() - kButtonGap - card.left());
    g.edit = QRect(g.cancelOrDelete.left() - kButtonGap - w, top, w, kButtonHeight);
  }
  g.height = g.buttonRow.bottom() + 1 - card.top();
  return g;
}

QSize TacheCard::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const Tache* t = recordOf<Tache>(index);
  // Height 0 hides a deleted task without removing its row from the model.
  if (t == nullptr || t->deleteAt) return QSize(1, 0);
  // Uses the viewport's width rather than the option's once installed, because the wrapping of the
  // buttons depends on the width really available.
  const int width = view_ ? view_->viewport()->width() : option.rect.width();
  // The height of 10000 is only room: geometryOf reads the card's position and width, never its
  // height.
  const QRect card = cardRectOf(QRect(0, 0, std::max(width, 200), 10000));
  return QSize(width, geometryOf(card, *t).height + 2 * kPadding + kGap);
}

// Each section adds to y exactly what geometryOf or stripHeight counted for it. A section added
// here alone would be painted over the buttons, whose place comes from the geometry.
void TacheCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                          const QStyleOptionViewItem& option) const {
  const Tache* shown = recordOf<Tache>(index);
  if (shown == nullptr || shown->deleteAt) return;
  const Tache& t = *shown;
  const Geometry g = geometryOf(card, t);

  // Status badge.
  {
    QPainterPath path;
    path.addRoundedRect(QRectF(g.status), 5, 5);
    p.fillPath(path, card_paint::badgeColor(statusLabel(t)));
    p.setFont(card_paint::font(card_paint::kSmallestPixels, QFont::Light));
    p.setPen(statusInk(statusLabel(t)));
    const QString badge = statusLabel(t) + (access_ ? QStringLiteral(" \u25BE") : QString());
    p.drawText(g.status, Qt::AlignCenter, badge);
  }
  int y = card.top() + kBadgeHeight + 8;
  if (t.label) {
    card_paint::line(p, QRect(card.left(), y, card.width(), 20), textOrEmpty(t.label), kDark, 14, 700);
    y += 20;
  }
  if (t.description && !t.description->empty()) {
    card_paint::line(p, QRect(card.left(), y, card.width(), 18), textOrEmpty(t.description), kMutedInk, 12);
    y += 18;
  }
  y += 4;
  const int half = card.width() / 2;
  p.setFont(card_paint::font(11, QFont::DemiBold));
  p.setPen(kDark);
  p.drawText(QRect(card.left(), y, half, kHeader), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Debute le"));
  p.drawText(QRect(card.left() + half, y, half, kHeader), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Ce termine le"));
  y += kHeader;
  // The left date ends 4 pixels before the middle, so the two columns don't touch.
  card_paint::line(p, QRect(card.left(), y, half - 4, kValue), dateText(t.startAt), kMutedInk, 11);
  card_paint::line(p, QRect(card.left() + half, y, half, kValue), dateText(t.endAt), kMutedInk, 11);
  y += kValue + 6;

  const QFont header = card_paint::font(11, QFont::DemiBold);
  const QFont value = card_paint::font(11);
  if (t.employeAccount) {
    columns3(p, card.left(), y, card.width(), kHeader,
             {QStringLiteral("Attribue a:"), QStringLiteral("Role"), QStringLiteral("Contact")},
             header, kDark);
    y += kHeader;
    columns3(p, card.left(), y, card.width(), kValue,
             {assigneeName(t), labelOf(t.employeAccount->role.value_or(UserRole::EMPLOYER)),
              textOrEmpty(t.employeAccount->phone)},
             value, kMutedInk);
    y += kValue + 6;
  }
  if (t.client) {
    columns3(p, card.left(), y, card.width(), kHeader,
             {QStringLiteral("Pour le client:"), QStringLiteral("Type client"),
              QStringLiteral("Contact")},
             header, kDark);
    y += kHeader;
    columns3(p, card.left(), y, card.width(), kValue,
             {textOrEmpty(t.client->nomComplet),
              labelOf(t.client->clientType.value_or(ClientType::PARTICULIER)),
              textOrEmpty(t.client->telephone)},
             value, kMutedInk);
    y += kValue + 6;
  }

  if (isExpanded(t)) {
    if (t.equipements && !t.equipements->empty()) {
      card_paint::line(p, QRect(card.left(), y, card.width(), kSectionTitle),
                       QStringLiteral("Equipements/ produits"), kDark, 13, 600);
      y += kSectionTitle;
      for (const auto& e : *t.equipements) {
        // Entries of the list may be null; such a product keeps its line, with an empty name and
        // no picture, so the rows stay in step with the crosses.
        const QString name = e ? textOrEmpty(e->name) : QString();
        pictureTile(p, QRect(card.left(), y + 4, 30, 30), e ? e->urlMedia.value_or("") : "",
                    colorFor(name.toStdString()).toQColor(), option, index);
        const bool described = e && e->description && !e->description->empty();
        // A name without description sits at 9, about the middle of the 38 pixel line; with one it
        // moves up to 2. The width less 72 leaves 38 for the picture and 34 for the cross and its
        // gap.
        card_paint::line(p, QRect(card.left() + 38, y + (described ? 2 : 9), card.width() - 72, 18),
                         name, kDark, 12, 700);
        if (described) {
          card_paint::line(p, QRect(card.left() + 38, y + 20, card.width() - 72, 15),
                           textOrEmpty(e->description), kMutedInk, 10);
        }
        // Must stay the same rectangle as the one geometryOf adds to productCrosses, or the cross
        // would be drawn beside its click area.
        cross(p, QRect(card.right() - 27, y + 4, 28, 28));
        y += kProductLine;
      }
    }
    if (t.mesures && !t.mesures->empty()) {
      card_paint::line(p, QRect(card.left(), y, card.width(), kSectionTitle),
                       QStringLiteral("Messures de couture"), kDark, 13, 600);
      y += kSectionTitle;
      p.setFont(header);
      p.setPen(kDark);
      p.drawText(QRect(card.left() + 4, y, half, kHeader), Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("Titre"));
      p.drawText(QRect(card.left() + half, y, half, kHeader), Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("Valeur"));
      y += kHeader;
      int row = 0;
      for (const auto& m : *t.mesures) {
        const QRect r(card.left(), y, card.width(), kMeasureRow);
        // Shades every second row, starting with the second one.
        if (row % 2 == 1) p.fillRect(r, QColor(0xE8, 0xF1, 0xFD));
        p.setPen(QColor(0xE1, 0xE1, 0xE4));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        const double v = m ? m->valeur.value_or(0.0) : 0.0;
        // Up to 15 significant digits, and a whole number gets ".0": 42 prints as "42.0", 42.5
        // stays as it is, and 1e+20 is left alone because it already has an exponent.
        QString number = QString::number(v, 'g', 15);
        if (!number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e'))) {
          number += QStringLiteral(".0");
        }
        card_paint::line(p, QRect(card.left() + 4, y, half - 4, kMeasureRow),
                         m ? textOrEmpty(m->titre) : QString(), kDark, 11);
        card_paint::line(p, QRect(card.left() + half, y, half, kMeasureRow), number, kDark, 11);
        y += kMeasureRow;
        ++row;
      }
      // The closing gap counted at the end of the measures part of stripHeight.
      y += 4;
    }
    if (t.catalogue && t.catalogue->urlsImages && !t.catalogue->urlsImages->empty()) {
      underlined(p, QRect(card.left(), y, card.width(), kSectionTitle),
                 QStringLiteral("Catalogue: ") + textOrEmpty(t.catalogue->label));
      y += kSectionTitle;
      imageStrip(p, card.left(), y, card.width(), *t.catalogue->urlsImages, QSize(65, 100), option,
                 index);
      y += 104;
      if (t.catalogue->urlsImagesPatron && !t.catalogue->urlsImagesPatron->empty()) {
        imageStrip(p, card.left(), y, card.width(), *t.catalogue->urlsImagesPatron, QSize(65, 100),
                   option, index);
        y += 104;
      }
    }
    if (t.urlsImagesEquipementClient && !t.urlsImagesEquipementClient->empty()) {
      underlined(p, QRect(card.left(), y, card.width(), kSectionTitle),
                 QStringLiteral("Documents liees"));
      y += kSectionTitle;
      int x = card.left();
      for (const auto& d : *t.urlsImagesEquipementClient) {
        // Tiles advance by 61, so a card 300 wide holds five; further documents are not drawn.
        if (x + 55 > card.right()) break;
        pictureTile(p, QRect(x, y + 2, 55, 80), d ? d->urlLink.value_or("") : "",
                    QColor(0xE9, 0xEA, 0xEE), option, index);
        card_paint::line(p, QRect(x, y + 84, 55, 16), d ? textOrEmpty(d->title) : QString(), kDark, 10,
                         400, Qt::AlignCenter);
        x += 61;
      }
      // Covers the picture of 80 and the title under it, which ends at 100, within the 104 that
      // stripHeight reserves.
      y += 104;
    }
    if (t.urlsImagesProduitFini && !t.urlsImagesProduitFini->empty()) {
      underlined(p, QRect(card.left(), y, card.width(), kSectionTitle),
                 QStringLiteral("Images de realisations"));
      y += kSectionTitle;
      imageStrip(p, card.left(), y, card.width(), *t.urlsImagesProduitFini, QSize(65, 100), option,
                 index);
      y += 104;
    }
  }

  paintButton(p, g.more, isExpanded(t) ? QStringLiteral("Voir moins") : QStringLiteral("Voir plus"),
              QColor(0xE4, 0xE4, 0xE7), kMutedInk);
  // The rectangle is empty without access, so the role is not tested again here.
  if (!g.edit.isEmpty()) paintButton(p, g.edit, QStringLiteral("Modifier"), kGreen, kLight);
  if (!g.cancelOrDelete.isEmpty()) {
    paintButton(p, g.cancelOrDelete, buttonLabel(cancelled(t)), XButton::deleteRed(), kLight);
  }
}

void TacheCard::toggle(const Tache& t) {
  const std::int64_t id = t.id.value_or(0);
  // erase returns how many ids it removed: 0 means the card was closed, and it is opened instead.
  if (!expanded_.erase(id)) expanded_.insert(id);
  // The card's height has changed, so the view must ask for the sizes again; a repaint alone would
  // keep the old row height.
  if (view_) view_->doItemsLayout();
}

// Names the rectangles that react to a click on this card. An area appears only if its data or
// access exists, and runAction relies on that when it follows the account and client pointers.
std::vector<ActionCardDelegate::Area> TacheCard::actionAreas(const QRect& card,
                                                           const QModelIndex& index) const {
  const Tache* shown = recordOf<Tache>(index);
  if (shown == nullptr || shown->deleteAt) return {};
  const Tache& tache = *shown;
  const Geometry g = geometryOf(card, tache);
  std::vector<Area> areas;
  if (access_) areas.push_back({QStringLiteral("status"), g.status});
  // The contact column is drawn even without a phone number, but then it doesn't react.
  if (!g.assigneeContact.isEmpty() && tache.employeAccount && tache.employeAccount->phone) {
    areas.push_back({QStringLiteral("assigneeContact"), g.assigneeContact});
  }
  if (!g.clientContact.isEmpty() && tache.client && tache.client->telephone) {
    areas.push_back({QStringLiteral("clientContact"), g.clientContact});
  }
  for (std::size_t i = 0; i < g.productCrosses.size(); ++i) {
    // The product's position is part of the name, such as "removeProduct2", and runAction reads it
    // back from there.
    areas.push_back({QStringLiteral("removeProduct%1").arg(i), g.productCrosses[i]});
  }
  if (!g.edit.isEmpty()) areas.push_back({QStringLiteral("edit"), g.edit});
  if (!g.cancelOrDelete.isEmpty()) {
    areas.push_back({QStringLiteral("cancelOrDelete"), g.cancelOrDelete});
  }
  areas.push_back({QStringLiteral("more"), g.more});
  // The whole button row also opens or closes the card. It overlaps the button areas, so it is
  // listed after them.
  areas.push_back({QStringLiteral("expand"), g.buttonRow});
  return areas;
}

// Returns true when the action was handled, and false for an unknown name, a missing view or
// record, or a product position that no longer exists.
bool TacheCard::runAction(const QString& action, const QModelIndex& index,
                          QAbstractItemView* view, const QRect& at) {
  const Tache* shown = recordOf<Tache>(index);
  if (view == nullptr || shown == nullptr) return false;
  // A copy, because the dialogs and menus call back later, when the record in the model may have
  // changed or gone.
  const Tache tache = *shown;
  auto* model = const_cast<QAbstractItemModel*>(index.model());
  // Null when the view works on another kind of model; the changes in memory are then skipped.
  auto* records = qobject_cast<RecordListModel*>(model);
  if (action == QLatin1String("status")) {
    openStatusMenu(view, at, model, tache);
  } else if (action == QLatin1String("assigneeContact")) {
    popover_ = openContactMenu(cardAnchor(view, at),
                               {.phone = textOrEmpty(tache.employeAccount->phone)});
  } else if (action == QLatin1String("clientContact")) {
    popover_ = openContactMenu(cardAnchor(view, at),
                               {.phone = textOrEmpty(tache.client->telephone),
                                .email = textOrEmpty(tache.client->email)});
  } else if (action.startsWith(QLatin1String("removeProduct"))) {
    bool ok = false;
    // The prefix "removeProduct" has 13 characters, so what remains is the number. It is checked
    // against the current list, which may be shorter than when the card was painted.
    const auto i = static_cast<std::size_t>(action.mid(13).toUInt(&ok));
    if (!ok || !tache.equipements || i >= tache.equipements->size()) return false;
    // Only the task in memory loses the product; a later save keeps that.
    Tache changed = tache;
    // Copies the list before erasing: copies of a task share it through a pointer, so erasing in
    // place would change them all.
    auto products = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>(
        *tache.equipements);
    products->erase(products->begin() + static_cast<std::ptrdiff_t>(i));
    changed.equipements = products;
    if (records) records->upsert(changed);
    // One line less changes the height of the card, and removing the last product drops the whole
    // section.
    if (view_) view_->doItemsLayout();
  } else if (action == QLatin1String("edit")) {
    if (callbacks_.onEdit) callbacks_.onEdit(tache);
  } else if (action == QLatin1String("cancelOrDelete")) {
    // Cancelling stores a new status and keeps the task; deletion is left to the onDelete
    // callback, and this code removes no row itself.
    if (cancelled(tache)) {
      const Callback onDelete = callbacks_.onDelete;
      askThen(view, QStringLiteral("Supprimer la tache"),
              QStringLiteral("Voulez-vous vraiment supprimer cette tache ?"),
              QStringLiteral("Supprimer"), [onDelete, tache] {
                if (onDelete) onDelete(tache);
              });
    } else {
      const Callback onChange = callbacks_.onChange;
      // The dialog may outlast the model. QPointer then becomes null, the cast below gives null,
      // and the change goes to the callback alone.
      QPointer<QAbstractItemModel> target(model);
      askThen(view, QStringLiteral("Annuler la tache"),
              QStringLiteral("Voulez-vous vraiment annuler cette tache ?"),
              QStringLiteral("Continuer"), [onChange, tache, target] {
                Tache changed = tache;
                changed.tacheStatus = TacheStatus::ABANDONNE;
                // Updates the card at once, before the callback is called, so the display doesn't
                // wait for the save.
                if (auto* m = qobject_cast<RecordListModel*>(target.data())) m->upsert(changed);
                if (onChange) onChange(changed);
              });
    }
  } else if (action == QLatin1String("more") || action == QLatin1String("expand")) {
    toggle(tache);
  } else {
    return false;
  }
  return true;
}

bool TacheCard::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                          const QStyleOptionViewItem& option, const QModelIndex& index) {
  const Tache* shown = recordOf<Tache>(index);
  // The hint is tied to access, like the status area in actionAreas, so it shows only where a
  // click opens the menu.
  if (event->type() == QEvent::ToolTip && shown != nullptr && access_) {
    const Geometry g = geometryOf(cardRectOf(option.rect), *shown);
    if (g.status.contains(event->pos())) {
      QToolTip::showText(event->globalPos(), QStringLiteral("changer le status"), view);
      return true;
    }
  }
  return RecordCardDelegate::helpEvent(event, view, option, index);
}

// Shows the question without blocking and runs `then` only on a yes; a refusal has no effect.
void TacheCard::askThen(QAbstractItemView* view, QString title, QString content, QString confirm,
                        std::function<void()> then) {
  ConfirmDialog::Options options{.title = std::move(title),
                                 .content = std::move(content),
                                 .cancelLabel = QStringLiteral("Annuler"),
                                 .confirmLabel = std::move(confirm)};
  // Asks on the window rather than on the list, and follows it with a QPointer, as the coroutine
  // may continue after the window is gone.
  QPointer<QWidget> host(view->window());
  // Captures nothing and takes its parameters by value: these are kept in the coroutine's frame,
  // while captures would live in this local lambda and be gone once askThen returns.
  auto ask = [](QPointer<QWidget> host, ConfirmDialog::Options options,
                std::function<void()> then) -> QCoro::Task<> {
    const bool confirmed = co_await ConfirmDialog::ask(host, std::move(options));
    if (confirmed) then();
  };
  startDetached(ask(host, std::move(options), std::move(then)), "TacheCard confirmation");
}

// Opens the status choices under the badge. A choice replaces the status on a copy of the task,
// then updates the model and calls onChange.
void TacheCard::openStatusMenu(QAbstractItemView* view, const QRect& at, QAbstractItemModel* model,
                               const Tache& tache) {
  // While a popover is still held, from this menu or a contact menu, no second one is opened.
  if (popover_) return;
  // The labels are built from this array in its order, so the chosen position leads straight back
  // to the status: 1 gives TERMINE. The array is copied into the callback, which runs after this
  // method has returned.
  const std::array<TacheStatus, 4> statuses{TacheStatus::EN_COURS, TacheStatus::TERMINE,
                                            TacheStatus::A_VENIR, TacheStatus::ABANDONNE};
  QStringList labels;
  for (const TacheStatus status : statuses) labels << labelOf(status);
  const Callback onChange = callbacks_.onChange;
  QPointer<QAbstractItemModel> target(model);
  popover_ = openCardMenu(cardAnchor(view, at), QStringLiteral("TacheStatusMenu"), labels, 200,
                          card_paint::badgeColor(statusLabel(tache)),
                          [onChange, tache, statuses, target](int i) {
                            Tache changed = tache;
                            changed.tacheStatus = statuses[static_cast<std::size_t>(i)];
                            if (auto* m = qobject_cast<RecordListModel*>(target.data())) {
                              m->upsert(changed);
                            }
                            if (onChange) onChange(changed);
                          });
}

}  // namespace zelvora
