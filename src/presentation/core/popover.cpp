/*
 * Shows a caller's widget in a raised panel placed next to an anchor, on a barrier over the
 * anchor's window. open() creates the object, the constructor builds the panel and shows it,
 * place() works out the geometry, and closed() runs the caller's action.
 */
#include "presentation/core/popover.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "presentation/core/navigator.h"
#include "presentation/core/surface.h"

namespace zelvora {
namespace {

constexpr int kGap = 4;

class Panel final : public SurfaceBox {
 public:
  Panel(const QColor& background, QWidget* parent)
      : SurfaceBox({.fill = background, .corners = Corners::all(8), .elevation = 3}, parent) {}

 protected:
  // Accepting the press stops it from reaching the barrier behind, where a tap would close the
  // pop-over.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

}  // namespace

Popover* Popover::open(QWidget* anchor, QWidget* content, Options options) {
  return new Popover(anchor, content, std::move(options));
}

// The anchor must not be null, since its window becomes the parent; null content leaves the panel
// empty.
Popover::Popover(QWidget* anchor, QWidget* content, Options options)
    : Barrier(anchor->window()),
      anchor_(anchor),
      size_(options.size),
      direction_(options.direction),
      background_(options.background),
      onClose_(std::move(options.onClose)) {
  setObjectName(QStringLiteral("Popover"));
  panel_ = new Panel(background_, this);
  panel_->setObjectName(QStringLiteral("PopoverPanel"));
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(0, 0, 0, 3);
  layout->setSpacing(0);
  if (content) layout->addWidget(content);
  // Comes last, because place() needs the panel to exist.
  showOver();
}

void Popover::place() {
  QWidget* window = parentWidget();
  setGeometry(window->rect());
  // An anchor destroyed meanwhile gives an empty rectangle at the origin, and the panel is still
  // kept inside the window.
  QRect at = anchor_ ? QRect(anchor_->mapTo(window, QPoint(0, 0)), anchor_->size()) : QRect();
  int x = at.center().x() - size_.width() / 2;
  // QRect::bottom() is the last row inside, hence the + 1: an anchor at y 100, 30 high, has bottom
  // 129, so a panel below starts at 134. Above it, a panel 100 high would start at -4 and is moved
  // to 0.
  int y =
      direction_ == Direction::below ? at.bottom() + 1 + kGap : at.top() - kGap - size_.height();
  // The inner max keeps the upper bound from falling below 0 when the panel is larger than the
  // window, which std::clamp does not allow.
  x = std::clamp(x, 0, std::max(0, width() - size_.width()));
  y = std::clamp(y, 0, std::max(0, height() - size_.height()));
  panel_->setGeometry(x, y, size_.width(), size_.height());
}

void Popover::closed() {
  if (onClose_) onClose_();
}

}  // namespace zelvora
