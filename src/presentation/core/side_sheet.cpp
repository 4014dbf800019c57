/*
 * Builds a panel around the given content and lays it against the left or right edge of the host's
 * window, as a barrier that covers that window.
 */
#include "presentation/core/side_sheet.h"

#include <QVBoxLayout>


namespace zelvora {

SideSheet* SideSheet::open(QWidget* host, QWidget* content, Options options) {
  return new SideSheet(host ? host->window() : nullptr, content, options);
}

SideSheet::SideSheet(QWidget* window, QWidget* content, Options options)
    : Barrier(window), options_(options) {
  setObjectName(QStringLiteral("SideSheet"));
  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("SideSheetPanel"));
  panel_->setAutoFillBackground(true);
  QPalette palette = panel_->palette();
  palette.setColor(QPalette::Window, options_.background);
  panel_->setPalette(palette);
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(0, options_.topSpace, 0, 0);
  layout->setSpacing(0);
  if (content) layout->addWidget(content);
  // Comes last because place() uses panel_.
  showOver();
}

void SideSheet::place() {
  if (!parentWidget()) {
    resize(options_.width, 600);
    panel_->setGeometry(rect());
    return;
  }
  setGeometry(parentWidget()->rect());
  // A 300-wide sheet shrinks to 250 in a 250-wide window; on the right of a 1000-wide one it
  // starts at x 700.
  const int w = std::min(options_.width, width());
  const int x = options_.side == SideSheetSide::left ? 0 : width() - w;
  panel_->setGeometry(x, 0, w, height());
}

}  // namespace zelvora
