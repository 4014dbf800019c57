/*
 * Puts a confirmation between a tap and a delete action. A left release on the wrapper leads to
 * openConfirmation(), which builds the pop-over and remembers it, so that further taps do nothing
 * while it exists. The action itself runs only from the pop-over's confirm button.
 */
#include "presentation/core/delete_button.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include "presentation/core/x_button.h"

namespace zelvora {

DeleteButton::DeleteButton(std::function<void()> onDelete, std::optional<QString> label,
                           QWidget* control, QWidget* parent)
    : QWidget(parent), onDelete_(std::move(onDelete)) {
  setObjectName(QStringLiteral("DeleteButton"));
  setCursor(Qt::PointingHandCursor);
  if (!control) {
    control = XButton::deleteButton(
        nullptr, label.value_or(QStringLiteral("Supprimer")),
        {.disableColor = XButton::deleteRed(), .enabled = false, .fontSize = 10});
  }
  // Adding the control to the layout below makes it a child of this widget, which then owns it.
  control_ = control;
  // Taps anywhere on the control open the confirmation.
  control_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(control_);
}

void DeleteButton::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the widget does not count, so a press can be called off by dragging away.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    openConfirmation();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

Popover* openDeleteConfirmation(QWidget* anchor, std::function<void()> onDelete) {
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(5, 5, 5, 5);
  column->setSpacing(10);
  // The button callbacks are made before the pop-over exists, so they share this holder, which is
  // filled after Popover::open. The QPointer inside turns null when the pop-over is destroyed.
  auto popover = std::make_shared<QPointer<Popover>>();
  XButton* confirm = XButton::deleteButton(
      [popover, onDelete = std::move(onDelete)] {
        // The action may destroy the pop-over, hence the check after it and not before.
        if (onDelete) onDelete();
        if (*popover) (*popover)->dismiss();
      },
      QStringLiteral("Continuer"));
  confirm->setObjectName(QStringLiteral("continue"));
  XButton* cancel = XButton::primary(
      [popover] {
        if (*popover) (*popover)->dismiss();
      },
      QStringLiteral("Annuler"));
  cancel->setObjectName(QStringLiteral("cancel"));
  column->addWidget(confirm);
  column->addWidget(cancel);
  *popover = Popover::open(anchor, content, {.size = QSize(200, 100)});
  return *popover;
}

void DeleteButton::openConfirmation() {
  if (popover_) return;
  // The action is copied: running it may take this button away.
  popover_ = openDeleteConfirmation(this, onDelete_);
}

}  // namespace zelvora
