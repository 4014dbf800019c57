/*
 * Draws one category or unit as a card and tells the base class where its two buttons are.
 * Painting and the action areas both take their rectangles from layoutOf(), so what is drawn and
 * what can be clicked stay in step. Sizing, painting and actions all treat a missing or deleted
 * record alike: no height, no drawing, no buttons.
 */
#include "presentation/gestion_categories/widgets/category_card.h"

#include <QPainter>

#include "presentation/core/app_colors.h"
#include "presentation/core/x_button.h"
#include "presentation/core/palette.h"

namespace zelvora {
namespace {

constexpr QColor kSlate{0x49, 0x4C, 0x5D};

bool hasDescription(const Category& c) { return c.description && !c.description->empty(); }

}  // namespace

CategoryCard::CategoryCard(QString countSuffix, QObject* parent)
    : ActionCardDelegate(parent), countSuffix_(std::move(countSuffix)) {}

QString CategoryCard::countLine(const Category& category) const {
  return QString::number(category.qteItem.value_or(0)) + QStringLiteral(" / ") +
         QString::number(category.maxItem.value_or(0)) + countSuffix_;
}

// QRect::right() is left + width - 1, hence 95 for a width of 96. On a card 400 wide and 84 high
// at 0,0, "delete" spans x 304 to 399 and "edit" 212 to 295, 8 pixels apart, both from y 27 to 54.
CategoryCard::Layout CategoryCard::layoutOf(const QRect& card) {
  Layout l;
  const int y = card.center().y() - 14;
  l.remove = QRect(card.right() - 95, y, 96, 28);
  l.edit = QRect(l.remove.left() - 8 - 84, y, 84, 28);
  return l;
}

QSize CategoryCard::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const Category* category = recordOf<Category>(index);
  // The model may still hold the row of a deleted record; height 0 is what hides it.
  if (!category || category->deleteAt) return {1, 0};
  return {1, cardHeight()};
}

std::vector<ActionCardDelegate::Area> CategoryCard::actionAreas(const QRect& card,
                                                                const QModelIndex& index) const {
  const Category* category = recordOf<Category>(index);
  if (!category || category->deleteAt) return {};
  const Layout l = layoutOf(card);
  return {{QStringLiteral("edit"), l.edit}, {QStringLiteral("delete"), l.remove}};
}

void CategoryCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                             const QStyleOptionViewItem&) const {
  const Category* category = recordOf<Category>(index);
  if (!category || category->deleteAt) return;
  const Layout l = layoutOf(card);
  // Stops the text 10 pixels short of the edit button: 202 wide on a card of 400.
  const int textWidth = l.edit.left() - 10 - card.left();
  int y = card.top();
  card_paint::line(p, QRect(card.left(), y, textWidth, 22),
                   QString::fromStdString(category->titre.value_or("")), kDark, 15, 700);
  y += 24;
  if (hasDescription(*category)) {
    // simplified() turns line breaks and runs of spaces into single spaces, as the description has
    // one line only.
    card_paint::line(p, QRect(card.left(), y, textWidth, 18),
                     QString::fromStdString(*category->description).simplified(), kSlate, 12);
    // `y` moves on only when a description was drawn; without one the count line takes its place,
    // 24 below the top instead of 43.
    y += 19;
  }
  if (hasCountLine()) {
    card_paint::line(p, QRect(card.left(), y, textWidth, 18), countLine(*category), kSlate, 12);
  }
  card_paint::pill(p, l.edit, AppColors::primaryMain.toQColor(), QStringLiteral("MODIFER"), kDark,
                   card_paint::kSmallestPixels, 8, QColor(0xC2, 0xC3, 0xC9));
  card_paint::pill(p, l.remove, XButton::deleteRed(), QStringLiteral("SUPPRIMER"), kLight,
                   card_paint::kSmallestPixels, 8);
}

}  // namespace zelvora
