/*
 * Lays out statistic cards in a grid whose shape follows the space at hand. GlobalStats keeps the
 * cards and, when it is shown, resized or given new cards, works out a shape from the window's
 * width, then corrects it for its own width or the scrolled page. StatsInfoCardGridView is fixed
 * to one shape, so another shape means another grid widget built from the kept cards.
 */
#include "presentation/core/components/global_stats.h"

#include <algorithm>

#include <QEvent>
#include <QAbstractScrollArea>
#include <QGridLayout>
#include <QVBoxLayout>
#include <cmath>

#include "core/platform.h"
#include "presentation/core/responsive.h"
#include "presentation/core/stat_card.h"

namespace zelvora {
namespace {
constexpr int kSpacing = 15;
// Narrower cards cut their amounts: a desktop grid with less room takes two columns.
constexpr int kMinCardWidth = 170;
}

// At least one column is kept, as the placing of the cards and heightForWidth both divide by the
// count.
StatsInfoCardGridView::StatsInfoCardGridView(int columns, double aspectRatio,
                                             const std::vector<QVariantMap>& cards,
                                             QWidget* parent)
    : QWidget(parent), columns_(std::max(1, columns)), aspectRatio_(aspectRatio) {
  setObjectName(QStringLiteral("StatsInfoCardGridView"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(kSpacing);
  const qreal amountSize = Platform::isDesktop() ? 18 : 16;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    // Cards fill row by row: with 4 columns, card 5 (counted from 0) goes to row 1, column 1.
    // rows_ ends as the last row plus one, or stays 0 without cards.
    const int row = static_cast<int>(i) / columns_;
    const int column = static_cast<int>(i) % columns_;
    grid->addWidget(StatCard::fromMap(cards[i], amountSize, this), row, column);
    rows_ = row + 1;
  }
  for (int c = 0; c < columns_; ++c) grid->setColumnStretch(c, 1);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// Takes the gaps off the width before sharing it out. For 800 pixels, 4 columns, 2 rows and a
// ratio of 1.4, a card is (800 - 45) / 4 = 188.75 wide and 135 high, so the grid is 2 * 135 + 15 =
// 285 high.
int StatsInfoCardGridView::heightForWidth(int width) const {
  if (rows_ == 0) return 0;
  const double cardWidth = (width - kSpacing * (columns_ - 1)) / static_cast<double>(columns_);
  const int cardHeight = static_cast<int>(std::lround(cardWidth / aspectRatio_));
  return rows_ * cardHeight + (rows_ - 1) * kSpacing;
}

QSize StatsInfoCardGridView::sizeHint() const {
  const int w = std::max(width(), 400);
  return {w, heightForWidth(w)};
}

GlobalStats::GlobalStats(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("GlobalStats"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

// On a phone laid out as one, a width of 350 gives 2 columns at ratio 1, 400 gives 2 at 1.45, and
// 650 gives 4 at 1.
GlobalStats::Grid GlobalStats::gridFor(bool phone, int w) {
  switch (Responsive::layoutFor(phone ? PlatformKind::phone : PlatformKind::desktop, w)) {
    case Responsive::Layout::desktop:
      return {4, w < 1400 ? 1.1 : 1.4};
    case Responsive::Layout::tablet:
      return {4, 1};
    case Responsive::Layout::phone:
      break;
  }
  return {w < 650 ? 2 : 4, (w > 350 && w < 650) ? 1.45 : 1};
}

void GlobalStats::setCards(std::vector<QVariantMap> cards) {
  cards_ = std::move(cards);
  // No real shape has 0 columns, so rebuild() cannot take the old grid for a match and keep
  // showing the old cards.
  shown_ = {0, 0};
  rebuild();
}

bool GlobalStats::event(QEvent* event) {
  if (event->type() == QEvent::Resize || event->type() == QEvent::Show) rebuild();
  return QWidget::event(event);
}

void GlobalStats::rebuild() {
  const QWidget* top = window();
  Grid grid = gridFor(Platform::isPhone(), top ? top->width() : width());
  // The window may be wide while this widget is not: four cards need 4 * 170 + 3 * 15 = 725 pixels
  // here.
  if (Platform::isDesktop() && width() > 0 && grid.columns == 4 &&
      width() < 4 * kMinCardWidth + 3 * kSpacing) {
    grid = {2, 1.45};
  }
  // Two cards side by side only where both show whole; else one under the other.
  if (Platform::isPhone() && grid.columns == 2 && room() > 0 &&
      StatsInfoCardGridView(2, grid.aspectRatio, cards_).minimumSizeHint().width() > room()) {
    // The grid measured in the condition is a temporary without a parent, gone once the condition
    // is evaluated.
    grid = {1, 2.5};
  }
  // Resizes come often; the cards are built again only when the shape changes.
  if (grid_ && grid.columns == shown_.columns && grid.aspectRatio == shown_.aspectRatio) return;
  shown_ = grid;
  if (grid_) {
    // deleteLater frees the old grid only back in the event loop, so it is hidden at once to leave
    // its place to the new one.
    grid_->hide();
    grid_->deleteLater();
  }
  grid_ = new StatsInfoCardGridView(grid.columns, grid.aspectRatio, cards_, this);
  layout()->addWidget(grid_);
}

// The nearest scroll area above counts. A result of 0 makes rebuild() skip the phone's width
// check.
int GlobalStats::room() const {
  for (const QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w)) return area->viewport()->width();
  }
  return 0;
}

}  // namespace zelvora
