/*
 * Wraps a widget so that a tap on it opens a pop-over with two scan modes and a cancel button. The
 * two actions are stored at construction and copied into the buttons at each opening, so a choice
 * does not depend on this widget still being there.
 */
#include "presentation/gestion_equipements/widgets/code_bar_scan_mode_widget.h"

#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "presentation/core/popover.h"
#include "presentation/core/x_button.h"

namespace zelvora {

CodeBarScanModeWidget::CodeBarScanModeWidget(std::function<void()> onScanForDevice,
                                             std::function<void()> onScanForComputer,
                                             QWidget* child, QWidget* parent)
    : QWidget(parent),
      onScanForDevice_(std::move(onScanForDevice)),
      onScanForComputer_(std::move(onScanForComputer)) {
  setObjectName(QStringLiteral("CodeBarScanModeWidget"));
  setCursor(Qt::PointingHandCursor);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (child) {
    // The child lets mouse events through, otherwise it could take the press and the tap would not
    // reach mouseReleaseEvent.
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(child);
  }
}

Popover* CodeBarScanModeWidget::open() {
  // Shared by the buttons and filled once the pop-over is open, since they are made before it.
  auto popover = std::make_shared<QPointer<Popover>>();
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(10);
  // Wraps an action so that the chooser closes before it runs. An empty action, as for "Annuler",
  // just closes.
  auto choice = [popover](std::function<void()> action) {
    return [popover, action] {
      if (*popover) (*popover)->dismiss();
      if (action) action();
    };
  };
  XButton* computer = XButton::primary(choice(onScanForComputer_),
                                       QStringLiteral("Scanner pour l'ordinateur"), {.height = 40});
  computer->setObjectName(QStringLiteral("scanForComputer"));
  XButton* device = XButton::primary(choice(onScanForDevice_),
                                     QStringLiteral("Scanner pour mon appareil"), {.height = 40});
  device->setObjectName(QStringLiteral("scanForDevice"));
  XButton* cancel = XButton::deleteButton(choice({}), QStringLiteral("Annuler"), {.height = 40});
  cancel->setObjectName(QStringLiteral("cancel"));
  column->addWidget(computer);
  column->addWidget(device);
  column->addStretch(1);
  column->addWidget(cancel);
  *popover = Popover::open(this, content, {.size = QSize(270, 180)});
  return *popover;
}

void CodeBarScanModeWidget::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the widget opens nothing, so a press can be called off by dragging away.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    open();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace zelvora
