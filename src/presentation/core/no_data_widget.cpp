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
  text_ = new QLabel(kText, box_);
  text_->setObjectName(QStringLiteral("text"));
  text_->setAlignment(Qt::AlignCenter);
  text_->setWordWrap(true);
  QFont f = text_->font();
  f.setWeight(QFont::Black);
  f.setPixelSize(Platform::isPhone() ? 20 : 30);
  text_->setFont(f);
  QPalette palette = text_->palette();
  palette.setColor(QPalette::WindowText, QColor(0x13, 0x13, 0x13, 77));
  text_->setPalette(palette);
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  column->addWidget(text_);
  auto* row = new QHBoxLayout();
  row->addStretch();
  retry_ = XButton::primary([this] { retry(); }, QStringLiteral("Réessayer"));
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
  if (controller_) startDetached(controller_->onInit(), "NoDataWidget retry");
  overlay->dismiss();
}

int NoDataWidget::fittingPixelSize(const QString& text, QFont font, QSize space, int base) {
  for (int size = base; size > kMinPixelSize; --size) {
    font.setPixelSize(size);
    const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, space.width(), INT_MAX / 4),
                                                         Qt::TextWordWrap | Qt::AlignCenter, text);
    if (needed.width() <= space.width() && needed.height() <= space.height()) return size;
  }
  return kMinPixelSize;
}

void NoDataWidget::fitText() {
  const QMargins m = box_->layout()->contentsMargins();
  const int spacing = box_->layout()->spacing();
  const QSize space(
      std::max(0, width() - m.left() - m.right()),
      std::max(0, height() - m.top() - m.bottom() - spacing - retry_->sizeHint().height()));
  QFont f = text_->font();
  f.setPixelSize(fittingPixelSize(text_->text(), f, space, Platform::isPhone() ? 20 : 30));
  text_->setFont(f);
  // The wrapped lines get their height, whatever the box would give them.
  const QRect needed = QFontMetrics(f).boundingRect(QRect(0, 0, space.width(), INT_MAX / 4),
                                                    Qt::TextWordWrap | Qt::AlignCenter, text_->text());
  text_->setMinimumHeight(needed.height());
}

void NoDataWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitText();
}

}  // namespace zelvora
