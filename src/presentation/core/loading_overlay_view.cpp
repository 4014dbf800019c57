/*
 * Covers its host widget with a dark sheet and a box that shows either progress or a short
 * message. showProgress and showMessage set the mode and the visible parts, then call layoutBox
 * before showing and raising the sheet. The mode also decides where the box stands and whether a
 * press is reported. Once shown, the overlay does not hide itself: presses and the cancel button
 * only emit signals.
 */
#include "presentation/core/loading_overlay_view.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/translation_store.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/surface.h"

namespace zelvora {

// A black arc of 45 that turns while shown.
class LoadingOverlayView::Indicator final : public QWidget {
 public:
  explicit Indicator(QWidget* parent) : QWidget(parent) {
    setFixedSize(45, 45);
    turn_.setStartValue(0);
    turn_.setEndValue(360);
    turn_.setDuration(1000);
    // The loop count of -1 repeats without end; 0 and 360 draw the same arc, so the turn has no
    // visible jump.
    turn_.setLoopCount(-1);
    connect(&turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  }

 protected:
  // The animation runs only while the indicator is shown, so a hidden overlay asks for no
  // repaints.
  void showEvent(QShowEvent*) override { turn_.start(); }
  void hideEvent(QHideEvent*) override { turn_.stop(); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    const int angle = turn_.currentValue().toInt();
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise; the minus sign makes the
    // arc turn clockwise. At a quarter turn the start is -1440, and the span of 270 degrees leaves
    // a gap of 90. The 3-pixel inset keeps the 4-wide pen inside the 45-pixel square.
    p.drawArc(QRectF(3, 3, 39, 39), -angle * 16, 270 * 16);
  }

 private:
  QVariantAnimation turn_;
};

LoadingOverlayView::LoadingOverlayView(QWidget* host) : QWidget(host) {
  setObjectName(QStringLiteral("LoadingOverlay"));
  box_ = new SurfaceBox({.fill = QColor(0xFD, 0xFD, 0xFE), .corners = Corners::all(10)}, this);
  auto* column = new QVBoxLayout(box_);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);
  indicator_ = new Indicator(box_);
  column->addWidget(indicator_, 0, Qt::AlignHCenter);
  sign_ = new QLabel(box_);
  sign_->setPixmap(AppIcons::glyph(Glyph::warning, QColor(0xF4, 0x43, 0x36), 50));
  column->addWidget(sign_, 0, Qt::AlignHCenter);
  text_ = new QLabel(box_);
  text_->setObjectName(QStringLiteral("status"));
  text_->setAlignment(Qt::AlignCenter);
  text_->setWordWrap(true);
  QPalette palette = text_->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  text_->setPalette(palette);
  column->addWidget(text_);
  cancel_ = new QPushButton(QStringLiteral("Annuler"), box_);
  cancel_->setObjectName(QStringLiteral("cancel"));
  cancel_->setCursor(Qt::PointingHandCursor);
  cancel_->hide();
  connect(cancel_, &QPushButton::clicked, this, &LoadingOverlayView::cancelled);
  column->addWidget(cancel_, 0, Qt::AlignHCenter);
  // The overlay is in no layout of the host, so it watches the host's resize events to keep
  // covering it.
  host->installEventFilter(this);
  hide();
}

void LoadingOverlayView::showProgress(const QString& text, bool cancellable) {
  mode_ = Mode::progress;
  indicator_->show();
  sign_->hide();
  cancel_->setVisible(cancellable);
  text_->setText(text);
  text_->setVisible(!text.isEmpty());
  layoutBox();
  show();
  raise();
}

void LoadingOverlayView::showMessage(const QString& text, Mode mode) {
  mode_ = mode;
  indicator_->hide();
  cancel_->hide();
  sign_->setVisible(mode == Mode::error);
  text_->setText(text);
  text_->show();
  layoutBox();
  show();
  raise();
}

// Runs while the overlay may still be hidden, which is why the text is tested with isHidden():
// isVisible() would be false for every child of a hidden parent.
void LoadingOverlayView::layoutBox() {
  if (!parentWidget()) return;
  setGeometry(parentWidget()->rect());
  // Wide enough for the text on one line when the window allows it.
  const int textWidth =
      text_->isHidden() ? 0 : text_->fontMetrics().horizontalAdvance(text_->text());
  // The 60 covers the two 20-pixel margins and 20 to spare. In a window 400 wide, a text of 200
  // gives a box of 260, and a text of 500 stops at 360 and wraps. The inner max keeps the upper
  // bound from falling below 120, as std::clamp requires.
  const int boxWidth = std::clamp(textWidth + 60, 120, std::max(120, width() - 40));
  const int boxHeight = std::min(box_->layout()->totalHeightForWidth(boxWidth), height());
  const QSize s(boxWidth, boxHeight);
  const int x = (width() - s.width()) / 2;
  const int y = mode_ == Mode::progress ? (height() - s.height()) / 2 : 40;
  box_->setGeometry(x, y, s.width(), s.height());
}

void LoadingOverlayView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 128));
}

void LoadingOverlayView::mousePressEvent(QMouseEvent* event) {
  // An accepted press does not travel on to the host, so the page behind does not react to it.
  event->accept();
  if (mode_ == Mode::error) emit tapped();
}

bool LoadingOverlayView::eventFilter(QObject* watched, QEvent* event) {
  // A hidden overlay can skip the resize, since both show methods lay it out again.
  if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) layoutBox();
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelvora
