/*
 * Lays out, sizes, paints and handles the pointer for the cards of a catalogue list. geometryOf
 * works out each rectangle from the entry's content, and sizing, painting, button areas and hit
 * tests all ask it, so what is drawn and what reacts stay in step. The scroll position of a strip
 * lives in offsets_ under the entry's id and the strip's kind; drags (editorEvent) and the wheel
 * (eventFilter) change it through scrollStrip, and paintCard reads it back through stripOffset.
 * installOn has to run for the wheel to work and for rows to be measured at the viewport's width,
 * as it sets view_ and the event filter.
 */
#include "presentation/gestion_catalogues/widgets/catalogue_card.h"

#include <QFontMetrics>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

#include "domain/providers/session_state.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_fonts.h"
#include "presentation/core/color_for.h"
#include "presentation/core/components/picture_cache.h"
#include "presentation/core/x_button.h"
#include "presentation/core/palette.h"

namespace zelvora {
namespace {

const QColor kBlack{0, 0, 0};
const QColor kTile{0xE9, 0xEB, 0xF0};

constexpr int kLogo = 50;
constexpr int kSpace = 10;
// 8 more than kPictureHeight. Pictures are painted from the strip's top, so the spare 8 pixels
// stay free below them.
constexpr int kStrip = 208;
constexpr int kPictureWidth = 130;
constexpr int kPictureHeight = 200;
constexpr int kPictureGap = 8;
constexpr int kTitleHeight = 18;
constexpr int kButtonHeight = 30;
constexpr int kEditWidth = 90;
constexpr int kDeleteWidth = 104;

QFont cardFont(int pixelSize, int weight) {
  QFont f;
  f.setPixelSize(pixelSize);
  return AppFonts::weighted(f, weight);
}

QString textOf(const std::optional<std::string>& value) {
  return QString::fromStdString(value.value_or(std::string()));
}

// A list that is not set counts as empty, so callers need no test of their own.
std::size_t countOf(const record::TextList& urls) { return urls ? urls->size() : 0; }

// Measures with the same font and word wrap that paintCard draws the description with; change both
// together, or the text no longer fits its rectangle. An empty description still takes the height
// of one line, and the width is kept at 1 or more for very narrow cards.
int labelHeight(const QString& label, int width) {
  const QFontMetrics m(cardFont(14, 700));
  if (label.isEmpty()) return m.height();
  return m.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, label).height();
}

}  // namespace

CatalogueCard::CatalogueCard(Offers offers, QObject* parent)
    : ActionCardDelegate(parent), offers_(std::move(offers)) {
  pictures_ = new PictureCache(
      [this] {
        // view_ is null until installOn has run and again once the view is destroyed, while this
        // callback belongs to the delegate.
        if (view_) view_->viewport()->update();
      },
      this);
}

void CatalogueCard::installOn(QListView* view) {
  installWithOwnHeights(this, view);
  view_ = view;
  // Wheel events reach the viewport and not the delegate's editorEvent, so they have to be
  // filtered there.
  view->viewport()->installEventFilter(this);
}

// The copy stored in the entry wins, even when some of its fields are empty. Without it, the
// current structure is used only if the ids match; an entry with no structureId gets an empty
// owner.
CatalogueCard::Owner CatalogueCard::ownerOf(const Catalogue& entry) {
  if (entry.structure) {
    const StructureEmbedded& s = *entry.structure;
    return {textOf(s.name), textOf(s.email), textOf(s.adresse), textOf(s.urlMediaLogo)};
  }
  const Structure& current = *SessionState::shared()->currentStructure;
  if (entry.structureId && entry.structureId == current.id) {
    return {textOf(current.name), textOf(current.email), textOf(current.adresse),
            textOf(current.urlMediaLogo)};
  }
  return {};
}

// Stacks the parts downwards with y as the running bottom edge. For a card at top 0 with a
// description 17 high: description at 60, pictures from 87 to 295, pattern title at 305, pattern
// strip from 327 to 535, buttons from 545, height 575. A part not shown keeps its empty rectangle
// and takes no space, which the other methods rely on to tell whether it is there.
CatalogueCard::Geometry CatalogueCard::geometryOf(const QRect& card, const Catalogue& entry) const {
  Geometry g;
  const int left = card.left();
  const int width = card.width();
  g.logo = QRect(left, card.top(), kLogo, kLogo);
  // QRect::right() is left + width - 1, hence the + 1: a logo at left 0 ends at 49 and the text
  // starts at 60.
  const int textLeft = g.logo.right() + 1 + kSpace;
  const int textWidth = std::max(0, card.right() + 1 - textLeft);
  g.name = QRect(textLeft, card.top(), textWidth, 20);
  g.email = QRect(textLeft, g.name.bottom() + 1, textWidth, 15);
  g.adresse = QRect(textLeft, g.email.bottom() + 1, textWidth, 15);
  int y = card.top() + kLogo + kSpace;
  const int label = labelHeight(textOf(entry.label), width);
  g.label = QRect(left, y, width, label);
  y += label;
  if (countOf(entry.urlsImages) > 0) {
    y += kSpace;
    g.images = QRect(left, y, width, kStrip);
    y += kStrip;
  }
  if (countOf(entry.urlsImagesPatron) > 0) {
    y += kSpace;
    g.patronTitle = QRect(left, y, width, kTitleHeight);
    y += kTitleHeight + 4;
    g.patrons = QRect(left, y, width, kStrip);
    y += kStrip;
  }
  // Without an offers_ function no card has buttons. Both rectangles are set together or not at
  // all.
  if (offers_ && offers_(entry)) {
    y += kSpace;
    g.edit = QRect(left, y, kEditWidth, kButtonHeight);
    g.remove = QRect(g.edit.right() + 1 + kSpace, y, kDeleteWidth, kButtonHeight);
    y += kButtonHeight;
  }
  g.height = y - card.top();
  return g;
}

QSize CatalogueCard::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const Catalogue* entry = recordOf<Catalogue>(index);
  // The height depends on how the description wraps, so the width has to be the one the row is
  // really painted at. The option's width, at least 400, serves only while there is no view.
  const int width = view_ ? view_->viewport()->width() : std::max(option.rect.width(), 400);
  if (entry == nullptr) return {width, 0};
  // The height of 10000 is just room: geometryOf reads the card's top, left and width, never its
  // height.
  const QRect row(0, 0, width, 10000);
  const Geometry g = geometryOf(contentRect(row), *entry);
  return {width, g.height + 2 * kPadding + kGap};
}

std::vector<ActionCardDelegate::Area> CatalogueCard::actionAreas(const QRect& card,
                                                                 const QModelIndex& index) const {
  const Catalogue* entry = recordOf<Catalogue>(index);
  if (entry == nullptr) return {};
  const Geometry g = geometryOf(card, *entry);
  // Testing one button is enough, since geometryOf sets both or neither.
  if (g.edit.isEmpty()) return {};
  return {{QStringLiteral("edit"), g.edit}, {QStringLiteral("delete"), g.remove}};
}

// A strip that was never scrolled has no stored entry and stands at 0.
int CatalogueCard::stripOffset(std::int64_t id, bool images) const {
  const auto it = offsets_.find({id, images});
  return it == offsets_.end() ? 0 : it->second;
}

void CatalogueCard::paintStrip(QPainter& p, const QRect& strip, const record::TextList& urls,
                               int offset) const {
  if (!urls) return;
  p.save();
  // Intersecting keeps whatever clip the painter already had, so a strip cannot draw outside it.
  p.setClipRect(strip, Qt::IntersectClip);
  for (std::size_t i = 0; i < urls->size(); ++i) {
    // Pictures start 138 apart (130 wide plus 8). With an offset of 100, picture 2 lies at 276 -
    // 100 = 176 from the strip's left edge.
    const int x = strip.left() + static_cast<int>(i) * (kPictureWidth + kPictureGap) - offset;
    // Pictures wholly outside the strip are skipped before the cache is asked for them, so only
    // those in sight are requested.
    if (x + kPictureWidth < strip.left() || x > strip.right()) continue;
    const QString url = QString::fromStdString((*urls)[i]);
    PictureCache::paintCovering(p, QRectF(x, strip.top(), kPictureWidth, kPictureHeight),
                                pictures_->picture(url), kTile, 10);
  }
  p.restore();
}

void CatalogueCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                              const QStyleOptionViewItem&) const {
  const Catalogue* entry = recordOf<Catalogue>(index);
  if (entry == nullptr) return;
  const Geometry g = geometryOf(card, *entry);
  const Owner owner = ownerOf(*entry);
  p.setRenderHint(QPainter::Antialiasing);
  // The ground colour passed for the logo is derived from the owner's name, so it stays the same
  // for the same name.
  PictureCache::paintCovering(p, QRectF(g.logo), pictures_->picture(owner.logo),
                              colorFor(owner.name.toStdString()).toQColor(), 10);
  card_paint::line(p, g.name, owner.name, kDark, 14, 600);
  card_paint::line(p, g.email, owner.email, kGrey, card_paint::kSmallestPixels, 500);
  card_paint::line(p, g.adresse, owner.adresse, kGrey, card_paint::kSmallestPixels, 500);

  // Saved and restored so that this pen and font do not carry over into the parts painted next.
  p.save();
  p.setPen(kBlack);
  p.setFont(cardFont(14, 700));
  p.drawText(g.label, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, textOf(entry->label));
  p.restore();

  // Has to be the same key that scrollStrip writes under, with 0 for an entry without an id.
  const std::int64_t id = entry->id.value_or(0);
  if (!g.images.isEmpty()) paintStrip(p, g.images, entry->urlsImages, stripOffset(id, true));
  if (!g.patrons.isEmpty()) {
    card_paint::line(p, g.patronTitle, QStringLiteral("Patron de la creation"), kBlack, 12, 500);
    paintStrip(p, g.patrons, entry->urlsImagesPatron, stripOffset(id, false));
  }
  if (!g.edit.isEmpty()) {
    card_paint::pill(p, g.edit, AppColors::primaryMain.toQColor(), QStringLiteral("Modifer"),
                     kDark, card_paint::kSmallestPixels, 8, QColor(0xD0, 0xD3, 0xDA));
    card_paint::pill(p, g.remove, XButton::deleteRed(), QStringLiteral("Supprimer"),
                     AppColors::bgColorCard.toQColor(), 12);
  }
}

// A positive dx moves towards the later pictures. Five pictures are 5 * 130 + 4 * 8 = 682 wide; in
// a strip of 400 the offset can reach 282, so 250 + 60 stops there. When the pictures fit, the
// limit is 0 and the strip stays put.
void CatalogueCard::scrollStrip(const Catalogue& entry, bool images, const QRect& strip, int dx) {
  const auto count = static_cast<int>(countOf(images ? entry.urlsImages : entry.urlsImagesPatron));
  const int content = count * kPictureWidth + std::max(0, count - 1) * kPictureGap;
  const int most = std::max(0, content - strip.width());
  int& offset = offsets_[{entry.id.value_or(0), images}];
  offset = std::clamp(offset + dx, 0, most);
  if (view_) view_->viewport()->update();
}

// Handles drags on the strips and leaves the rest to the base class. A left press inside a strip
// starts a drag and is consumed, so the base class does not see it, nor the release that ends the
// drag.
bool CatalogueCard::editorEvent(QEvent* event, QAbstractItemModel* model,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
  const Catalogue* entry = recordOf<Catalogue>(index);
  const auto type = event->type();
  if (entry && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                type == QEvent::MouseButtonRelease)) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const Geometry g = geometryOf(contentRect(option.rect), *entry);
    const std::int64_t id = entry->id.value_or(0);
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
      for (const bool images : {true, false}) {
        if ((images ? g.images : g.patrons).contains(at)) {
          // The id ties the drag to its entry: moves over another card do not scroll that card's
          // strip.
          drag_ = Drag{id, images, at.x(), 0};
          return true;
        }
      }
      // A press outside both strips drops a drag whose release never arrived here.
      drag_.reset();
    } else if (type == QEvent::MouseMove && drag_ && drag_->id == id) {
      // Measured from the last position and not from the press, so each move adds only its own
      // step. Going from 200 to 185 gives 15, and the pictures follow the pointer to the left.
      const int dx = drag_->lastX - at.x();
      drag_->lastX = at.x();
      drag_->moved += std::abs(dx);
      scrollStrip(*entry, drag_->images, drag_->images ? g.images : g.patrons, dx);
      return true;
    } else if (type == QEvent::MouseButtonRelease && drag_) {
      drag_.reset();
      return true;
    }
  }
  return ActionCardDelegate::editorEvent(event, model, option, index);
}

bool CatalogueCard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && view_ && watched == view_->viewport()) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint at = wheel->position().toPoint();
    // A real sideways turn comes first; with Shift held, the vertical turn is taken as a sideways
    // one. Otherwise the result is 0 and the event goes on to the base class.
    const int sideways = wheel->angleDelta().x() != 0 ? wheel->angleDelta().x()
                         : (wheel->modifiers() & Qt::ShiftModifier) ? wheel->angleDelta().y()
                                                                     : 0;
    const QModelIndex index = view_->indexAt(at);
    const Catalogue* entry = recordOf<Catalogue>(index);
    if (sideways != 0 && entry) {
      const Geometry g = geometryOf(contentRect(view_->visualRect(index)), *entry);
      for (const bool images : {true, false}) {
        const QRect strip = images ? g.images : g.patrons;
        if (strip.contains(at)) {
          // The sign is turned because a negative wheel delta means moving on to later pictures:
          // -120 scrolls by 60 pixels.
          scrollStrip(*entry, images, strip, -sideways / 2);
          // Consumed, so the list itself does not scroll on the same turn.
          return true;
        }
      }
    }
  }
  return ActionCardDelegate::eventFilter(watched, event);
}

}  // namespace zelvora
