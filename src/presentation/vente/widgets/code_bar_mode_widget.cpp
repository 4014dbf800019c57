/*
 * Puts the given button in a bare layout and opens a pop-over on it whose first two buttons go
 * through one common path: close, then run the action handed to the constructor. The button's own
 * tap is not connected here, so openPopover() has to be called from outside.
 */
#include "presentation/vente/widgets/code_bar_mode_widget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "presentation/core/popover.h"
#include "presentation/core/x_button.h"

namespace zelvora {

CodeBarModeWidget::CodeBarModeWidget(std::function<void()> onPhoneSale,
                                     std::function<void()> onPhoneScanner, XButton* button,
                                     QWidget* parent)
    : QWidget(parent),
      onPhoneSale_(std::move(onPhoneSale)),
      onPhoneScanner_(std::move(onPhoneScanner)),
      button_(button) {
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(button_);
}

Popover* CodeBarModeWidget::popover() const { return popover_; }

void CodeBarModeWidget::openPopover() {
  // popover_ is a QPointer, which turns null once the pop-over is destroyed; until then a second
  // call opens nothing.
  if (popover_) return;
  auto* content = new QWidget;
  auto* v = new QVBoxLayout(content);
  v->setContentsMargins(12, 12, 12, 12);
  v->setSpacing(8);
  phoneSale_ = XButton::primary([this] { choose(onPhoneSale_); },
                                QStringLiteral("Vente rapipe avec mon appareil"), {.height = 40});
  phoneScanner_ = XButton::primary([this] { choose(onPhoneScanner_); },
                                   QStringLiteral("Utiliser mon appareil comme scanner"),
                                   {.height = 40});
  cancel_ = XButton::deleteButton(
      [this] {
        if (popover_) popover_->dismiss();
      },
      QStringLiteral("Annuler"), {.height = 36});
  v->addWidget(phoneSale_);
  v->addWidget(phoneScanner_);
  v->addStretch(1);
  v->addWidget(cancel_);
  popover_ = Popover::open(button_, content, {.size = {270, 180}});
}

void CodeBarModeWidget::choose(const std::function<void()>& action) {
  // The argument refers to a member of this widget. The local copy keeps the callable valid
  // whatever the dismissal sets off, and an empty function is skipped.
  const std::function<void()> run = action;
  if (popover_) popover_->dismiss();
  if (run) run();
}

}  // namespace zelvora
