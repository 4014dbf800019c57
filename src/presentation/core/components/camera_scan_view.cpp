/*
 * Shows camera pictures behind a drawn scan window and hands scanned codes to a callback, either
 * as a plain view or inside a dialog. The view's show and hide events start and stop the scanner;
 * each picture it reports is kept and requests a repaint, so painting only reads the latest one.
 * The dialog wraps any content widget in a white panel, and openCameraScan puts a scan view into
 * it.
 */
#include "presentation/core/components/camera_scan_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/platform.h"
#include "platform/barcode_scan/barcode_scanner.h"

namespace zelvora {

CameraScanView::CameraScanView(OnCode onCode, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("cameraScanView"));
  setMinimumSize(160, 120);
  scanner_ = BarcodeScanner::create(this);
  connect(scanner_, &BarcodeScanner::frameShown, this, [this](const QImage& picture) {
    picture_ = picture;
    update();
  });
  connect(scanner_, &BarcodeScanner::codeScanned, this,
          [onCode = std::move(onCode)](const QString& code) {
            if (onCode) onCode(code);
          });
}

CameraScanView::~CameraScanView() {
  // When the base destructor runs, hideEvent() no longer reaches this class, so a view destroyed
  // while showing has to stop the scanner here.
  if (scanner_) scanner_->stop();
}

void CameraScanView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  scanner_->start();
}

void CameraScanView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  scanner_->stop();
}

void CameraScanView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), QColor(0x1E, 0x1F, 0x24));
  if (!picture_.isNull()) {
    // Cropped to fill.
    const QSize scaled = picture_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    // The scaled picture covers the view, so the offsets are zero or negative and the overflow is
    // cut evenly: 640 x 480 in a 400 x 400 view becomes 533 x 400, drawn from x = -66.
    const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2,
                       scaled.width(), scaled.height());
    p.drawImage(target, picture_);
  } else {
    p.setPen(QColor(0xC8, 0xC9, 0xD0));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Camera"));
  }
  // The scan window: a wide frame in the middle, the rest dimmed.
  const int w = std::min(width() - 40, 420);
  // At the minimum view size of 160 x 120 the window is still 120 x 90; it grows with the view up
  // to 420 x 160.
  const int h = std::min(height() - 30, 160);
  const QRect window((width() - w) / 2, (height() - h) / 2, w, h);
  QPainterPath dim;
  dim.addRect(rect());
  QPainterPath hole;
  hole.addRoundedRect(window, 12, 12);
  p.fillPath(dim.subtracted(hole), QColor(0, 0, 0, 90));
  p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 220), 3));
  p.drawRoundedRect(window, 12, 12);
  p.setPen(QPen(QColor(0xFF, 0x4C, 0x00, 200), 2));
  p.drawLine(window.left() + 12, window.center().y(), window.right() - 12, window.center().y());
}

ScanDialog* ScanDialog::open(QWidget* host, QWidget* content) {
  return new ScanDialog(host ? host->window() : nullptr, content);
}

ScanDialog::ScanDialog(QWidget* window, QWidget* content) : Barrier(window) {
  setObjectName(QStringLiteral("ScanDialog"));
  // The panel has to exist before place() runs, which uses it unchecked.
  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("ScanDialogPanel"));
  panel_->setAutoFillBackground(true);
  QPalette palette = panel_->palette();
  palette.setColor(QPalette::Window, Qt::white);
  panel_->setPalette(palette);
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (content) layout->addWidget(content);
  showOver();
}

// Without a parent the dialog is 400 x 700 and the panel fills it. Otherwise the dialog covers the
// parent and only the panel is inset: off the phone, a 1000 x 800 window gives a 920 x 720 panel.
void ScanDialog::place() {
  if (!parentWidget()) {
    resize(400, 700);
    panel_->setGeometry(rect());
    return;
  }
  setGeometry(parentWidget()->rect());
  const int margin = Platform::isPhone() ? 0 : 40;
  panel_->setGeometry(rect().adjusted(margin, margin, -margin, -margin));
}

ScanDialog* openCameraScan(QWidget* host, CameraScanView::OnCode onCode) {
  return ScanDialog::open(host, new CameraScanView(std::move(onCode)));
}

}  // namespace zelvora
