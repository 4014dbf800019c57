/*
 * Stacks a form's fields and the broken-link view and shows the one the route's role check picks.
 * The fields' column is page 0 and the broken link page 1, an order that check() and
 * showsBrokenLink() both rely on.
 */
#include "presentation/core/components/form_gate.h"

#include <QStackedLayout>
#include <QVBoxLayout>

#include "infrastructure/navigation/routes.h"
#include "presentation/core/broken_link.h"

namespace zelvora {

FormGate::FormGate(QWidget* parent) : QWidget(parent) {
  stack_ = new QStackedLayout(this);
  auto* content = new QWidget;
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(content);
  stack_->addWidget(new BrokenLink);
}

bool FormGate::check(std::string_view route) {
  const bool allowed = Routes::roleController(route);
  stack_->setCurrentIndex(allowed ? 0 : 1);
  for (int i = 0; i < stack_->count(); ++i) {
    // A stacked layout is sized for its largest page; Ignored takes the hidden page's size hint
    // out of that.
    const auto policy = i == stack_->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    stack_->widget(i)->setSizePolicy(policy, policy);
  }
  return allowed;
}

bool FormGate::showsBrokenLink() const { return stack_->currentIndex() == 1; }

void FormGate::setFields(QWidget* fields) {
  if (fields_) {
    fields_->hide();
    // Deleted from the event loop, since the call may come from a signal of these very fields.
    fields_->deleteLater();
  }
  fields_ = fields;
  column_->addWidget(fields);
}

}  // namespace zelvora
