/*
 * Paints one structure as a list card and reports clicks on its two active areas. The delegate
 * holds no record of its own: painting, areas and actions each read the structure from the row's
 * index. The same rectangle functions serve painting and clicking, so what is drawn is what
 * reacts. Logos come from a cache whose callback repaints the list; until a logo is there, the
 * colour derived from the name stands in its place.
 */
#include "presentation/register/widgets/structure_card.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>

#include "core/platform.h"
#include "core/translation_store.h"
#include "domain/providers/session_state.h"
#include "presentation/core/color_for.h"
#include "presentation/core/components/picture_cache.h"
#include "presentation/core/personal_colors.h"
#include "presentation/core/palette.h"

namespace zelvora {
namespace {

constexpr int kLogo = 50;

QString textOf(const std::optional<std::string>& value) {
  return QString::fromStdString(value.value_or(std::string()));
}

// One line of `text` across `box` from `top`, elided at the right, in the
// painter's font at `pixels`; returns its height.
int paintStructureLine(QPainter& p, const QRect& box, int top, const QString& text, int pixels,
                       bool bold, const QColor& ink) {
  // The font and pen stay set on the painter after the call, so each later text sets its own size
  // and weight.
  QFont font = p.font();
  font.setPixelSize(pixels);
  font.setBold(bold);
  p.setFont(font);
  p.setPen(ink);
  const QFontMetrics metrics(font);
  p.drawText(QRect(box.left(), top, box.width(), metrics.height()),
             Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideRight, box.width()));
  return metrics.height();
}

}  // namespace

StructureCard::StructureCard(QObject* parent)
    : ActionCardDelegate(parent), logos_(new PictureCache([this] {
        // The card's parent is the list it paints.
        if (auto* view = qobject_cast<QAbstractItemView*>(this->parent())) {
          // A list view draws its rows on its viewport, so that is the widget to repaint. With a
          // parent that is no item view, nothing is repainted.
          view->viewport()->update();
        }
      }, this)) {}

QRect StructureCard::logoRect(const QRect& card) {
  return QRect(card.left(), card.top(), kLogo, kLogo);
}

QRect StructureCard::buttonRect(const QRect& card) {
  // bottom() is the last row inside the card: with top 0 and height 100 it is 99, so the button
  // covers rows 63 to 98. Cards narrower than 160 shrink the button to their width.
  return QRect(card.left(), card.bottom() - 36, std::min(card.width(), 160), 36);
}

void StructureCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                              const QStyleOptionViewItem&) const {
  const Structure* structure = recordOf<Structure>(index);
  // A row without a structure, or one marked as deleted, is left blank.
  if (structure == nullptr || structure->deleteAt) return;
  p.setRenderHint(QPainter::Antialiasing);

  // Needs a current user in the session; the structure id may be absent, and then no card is
  // framed.
  const auto& current = SessionState::shared()->currentUser->structureId;
  if (current && current == structure->id) {
    // The structure in use: a green frame on desktop; on phones the card's own colour.
    const QColor frame = Platform::isPhone() ? QColor(0xFD, 0xFD, 0xFE) : QColor(0, 0x80, 0, 128);
    // The frame lies in the padding outside the card, where the clip would cut it off. The inset
    // of 1.5 is half the pen's 3, so the line ends at the padding's edge; the clip to the card is
    // set again afterwards.
    p.setClipping(false);
    p.setPen(QPen(frame, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(card).adjusted(-kPadding + 1.5, -kPadding + 1.5, kPadding - 1.5,
                                            kPadding - 1.5),
                      kRadius, kRadius);
    p.setClipRect(card);
  }

  const QString name = textOf(structure->name);
  const QRect logoBox = logoRect(card);
  QPainterPath circle;
  circle.addEllipse(QRectF(logoBox));
  // Saved so that the round clip holds for the logo alone; without the restore the texts and the
  // button would be clipped by the circle too.
  p.save();
  p.setClipPath(circle);
  // Painted first, so it also shows through a logo with transparent parts.
  p.fillRect(logoBox, colorFor(name.toStdString()).toQColor());
  const QPixmap picture = logos_->picture(textOf(structure->urlMediaLogo));
  if (!picture.isNull()) {
    p.drawPixmap(logoBox, picture.scaled(logoBox.size(), Qt::KeepAspectRatioByExpanding,
                                         Qt::SmoothTransformation));
  }
  p.restore();

  // The text column begins past the logo and a gap and ends near the card's right edge, as high as
  // the logo.
  const QRect textBox(logoBox.right() + 12, card.top(), card.right() - logoBox.right() - 12,
                      kLogo);
  const int nameHeight = paintStructureLine(p, textBox, textBox.top() + 4, name, 15, true, kDark);
  const QString line = textOf(structure->adresse) + QStringLiteral(" | ") + textOf(structure->email);
  // The second line starts 4 pixels under the first, whatever height the font gave the name.
  paintStructureLine(p, textBox, textBox.top() + 8 + nameHeight, line, 12, false, kGrey);

  // The primary button "Continuer", its label in capitals.
  const QRect button = buttonRect(card);
  const QColor primary = PersonalColors::instance().primaryMainPers().toQColor();
  p.setPen(Qt::NoPen);
  p.setBrush(primary);
  p.drawRoundedRect(QRectF(button), 8, 8);
  QFont label = p.font();
  label.setPixelSize(12);
  label.setBold(true);
  p.setFont(label);
  p.setPen(QColor(0xFD, 0xFD, 0xFE));
  p.drawText(button, Qt::AlignCenter, QString::fromStdString(zelvora::tr("Continuer")).toUpper());
}

// These names come back as `action` in runAction(). A row without a structure offers no areas.
std::vector<ActionCardDelegate::Area> StructureCard::actionAreas(const QRect& card,
                                                               const QModelIndex& index) const {
  if (recordOf<Structure>(index) == nullptr) return {};
  return {{QStringLiteral("continue"), buttonRect(card)}, {QStringLiteral("logo"), logoRect(card)}};
}

bool StructureCard::runAction(const QString& action, const QModelIndex& index, QAbstractItemView*,
                              const QRect&) {
  const Structure* structure = recordOf<Structure>(index);
  if (structure == nullptr) return false;
  // A copy, since a slot may change the list and free the record while the signal is still being
  // delivered.
  const Structure chosen = *structure;
  if (action == QLatin1String("continue")) {
    // The other branch stands for "logo", the only other area offered.
    emit continuer(chosen);
  } else {
    emit logoTapped(chosen);
  }
  return true;
}

}  // namespace zelvora
