/*
 * Shows a small "+" button that opens a pop-over with two choices and a cancel button. The button
 * is the pop-over's anchor, and choose() closes the pop-over before it runs the callback given at
 * construction. The buttons' handlers capture this widget, so it has to outlive them.
 */
#include "presentation/core/components/add_equipement_or_service.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "presentation/core/app_colors.h"
#include "presentation/core/popover.h"
#include "presentation/core/x_button.h"

namespace zelvora {

AddEquipementOrServiceWidget::AddEquipementOrServiceWidget(std::function<void()> onNewEquipement,
                                                           std::function<void()> onNewService,
                                                           QWidget* parent)
    : QWidget(parent),
      onNewEquipement_(std::move(onNewEquipement)),
      onNewService_(std::move(onNewService)) {
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(0, 0, 0, 0);
  anchor_ = XButton::primaryFull([this] { openPopover(); }, QStringLiteral("+"),
                                 {.background = Qt::white,
                                  .borderColor = QColor(0xE1, 0xE1, 0xE4),
                                  .fontSize = 20,
                                  .height = 44,
                                  .width = 44});
  anchor_->setObjectName(QStringLiteral("addItemAnchor"));
  // Adding the button to the layout also makes it a child of this widget, which then owns it.
  h->addWidget(anchor_);
}

Popover* AddEquipementOrServiceWidget::popover() const { return popover_; }

void AddEquipementOrServiceWidget::openPopover() {
  // A second click while the pop-over is open does nothing, so the button pointers below keep
  // referring to one set of buttons.
  if (popover_) return;
  auto* content = new QWidget;
  auto* v = new QVBoxLayout(content);
  v->setContentsMargins(12, 12, 12, 12);
  v->setSpacing(10);
  newEquipement_ = XButton::primary([this] { choose(onNewEquipement_); },
                                    QStringLiteral("Novelle equipement"), {.height = 40});
  newService_ = XButton::primary([this] { choose(onNewService_); },
                                 QStringLiteral("Nouveau service"), {.height = 40});
  cancel_ = XButton::deleteButton(
      [this] {
        if (popover_) popover_->dismiss();
      },
      QStringLiteral("Annuler"), {.height = 40});
  v->addWidget(newEquipement_);
  v->addWidget(newService_);
  // The stretch takes the spare height and so keeps the cancel button at the bottom, apart from
  // the two choices.
  v->addStretch(1);
  v->addWidget(cancel_);
  popover_ = Popover::open(anchor_, content,
                           {.size = {200, 190}, .background = AppColors::bgColor.toQColor()});
}

void AddEquipementOrServiceWidget::choose(const std::function<void()>& action) {
  // `action` refers to a member of this widget. The copy stays valid even if closing the pop-over
  // led to the widget's destruction.
  const std::function<void()> run = action;  // the pop-over goes first
  if (popover_) popover_->dismiss();
  // An empty callback is allowed: the choice then only closes the pop-over.
  if (run) run();
}

}  // namespace zelvora
