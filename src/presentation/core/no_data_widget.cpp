/*
 * Shows a centred box with a message and a retry button. The message label picks its own font
 * size: each resize searches downwards from the base size for one that fits. Its size hints are
 * computed at the base size (the height per width) or at the minimum size, not at the size in use,
 * so a font change made while resizing does not alter what the layout is told. The button runs the
 * controller's onInit again as a detached task.
 */
#include "presentation/core/no_data_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <climits>

#include "core/detached_task.h"
#include "core/platform.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/surface.h"
#include "presentation/core/app_loading_overlay.h"

namespace zelvora {
namespace {

const QString kText = QStringLiteral("Pas de données");
constexpr int kMinPixelSize = 12;
constexpr int kTextFlags = Qt::TextWordWrap | Qt::AlignCenter;

// The height of `text` wrapped to `width` at `pixelSize`.
int wrappedHeight(const QString& text, QFont font, int pixelSize, int width) {
  // The width can reach zero or below once the label's margins are taken off, so it is held at 1
  // or more. The rectangle is far taller than the text, so only the width limits the wrapping.
  // Centring moves the result but not its height, which is all that is read.
  font.setPixelSize(pixelSize);
  return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, width), INT_MAX / 4), kTextFlags,
                                         text).height();
}

// A wrapped text drawn at the largest size up to `base` that fits the room it
// is given. It asks for the room of the text at `base` whatever size it is
// drawn at: fitting it never changes what the layout gives it, so a layout
// settles after one pass.
class FittedText final : public QLabel {
 public:
  FittedText(const QString& text, int base, QWidget* parent) : QLabel(text, parent), base_(base) {
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
  }

  QSize sizeHint() const override {
    QFont f = font();
    f.setPixelSize(base_);
    // The text on one line at the base size, with 2 pixels spare so that rounding does not force a
    // wrap.
    const int width = QFontMetrics(f).horizontalAdvance(text()) + 2;
    return {width, heightForWidth(width)};
  }
  QSize minimumSizeHint() const override {
    QFont f = font();
    f.setPixelSize(kMinPixelSize);
    // No minimum width and one line at the smallest size: a layout short of room may squeeze the
    // label down to this, and resizeEvent then shrinks the font.
    return {0, QFontMetrics(f).height()};
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const QMargins m = contentsMargins();
    return wrappedHeight(text(), font(), base_, width - m.left() - m.right()) + m.top() +
           m.bottom();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    QFont f = font();
    const int size = NoDataWidget::fittingPixelSize(text(), f, contentsRect().size(), base_);
    // Without a change of size there is no need to set the font again and set off another round of
    // layout.
    if (size == f.pixelSize()) return;
    f.setPixelSize(size);
    setFont(f);
  }

 private:
  int base_;
};

}  // namespace

NoDataWidget::NoDataWidget(PageController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("NoDataWidget"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addStretch();
  box_ = new CoverBox({.asset = QStringLiteral("assets/images/pattern_2.svg"),
                       .fallback = QColor(0xF2, 0xF4, 0xF8)},
                      this);
  auto* column = new QVBoxLayout(box_);
  column->setContentsMargins(20, 5, 20, 15);
  column->setSpacing(Platform::isPhone() ? 6 : 12);
  column->addStretch();
  const int base = Platform::isPhone() ? 20 : 30;
  text_ = new FittedText(kText, base, box_);
  text_->setObjectName(QStringLiteral("text"));
  // Weight and size are set before the first layout. resizeEvent copies this font and changes only
  // its size, so the fitting measures the heavy glyphs that are drawn.
  QFont f = text_->font();
  f.setWeight(QFont::Black);
  f.setPixelSize(base);
  text_->setFont(f);
  QPalette palette = text_->palette();
  palette.setColor(QPalette::WindowText, QColor(0x13, 0x13, 0x13, 77));
  text_->setPalette(palette);
  // Ignored makes the layout disregard the hint's width and give the label the whole column, so a
  // narrow box wraps or shrinks the text instead of being widened by it.
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  column->addWidget(text_);
  auto* row = new QHBoxLayout();
  row->addStretch();
  retry_ = XButton::primary([this] { retry(); }, QStringLiteral("Réessayer"));
  // The row belongs to no widget until addLayout below, so the button is given its parent here.
  retry_->setParent(box_);
  row->addWidget(retry_);
  row->addStretch();
  column->addLayout(row);
  column->addStretch();
  outer->addWidget(box_);
  outer->addStretch();
}

void NoDataWidget::retry() {
  const auto overlay = AppLoadingOverlay::instance();
  overlay->show("");
  // The pointer turns null when the controller is destroyed, and then nothing is started.
  if (controller_) startDetached(controller_->onInit(), "NoDataWidget retry");
  overlay->dismiss();
}

int NoDataWidget::fittingPixelSize(const QString& text, QFont font, QSize space, int base) {
  // From a base of 20 the sizes 20 down to 13 are measured; 12 is returned unmeasured, even if the
  // text overflows. A base of 12 or less also gives 12.
  for (int size = base; size > kMinPixelSize; --size) {
    font.setPixelSize(size);
    const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, space.width(), INT_MAX / 4),
                                                         kTextFlags, text);
    // The width is checked too, because a single word longer than the line is not broken and
    // sticks out of the rectangle.
    if (needed.width() <= space.width() && needed.height() <= space.height()) return size;
  }
  return kMinPixelSize;
}

}  // namespace zelvora
