/*
 * Builds a modal password card over a window and reports a yes or no answer. The button and the
 * Enter keys both start valider(), which checks the field, awaits the approval callback, then
 * either closes through finish() or shows the refusal under the field. The outcome travels in
 * approved_: finish() stores it before dismissing, and closed() emits it.
 */
#include "presentation/vente/widgets/remise_approval_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <utility>

#include "core/detached_task.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/surface.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/widget_text.h"

namespace zelvora {

RemiseApprovalDialog* RemiseApprovalDialog::open(QWidget* host, QSize screenSize,
                                                 Approve approve) {
  return new RemiseApprovalDialog(Barrier::windowFor(host), screenSize, std::move(approve));
}

QCoro::Task<bool> RemiseApprovalDialog::ask(QSize screenSize, Approve approve, QWidget* host) {
  return awaitAnswer(open(host, screenSize, std::move(approve)));
}

RemiseApprovalDialog::RemiseApprovalDialog(QWidget* window, QSize screenSize, Approve approve)
    : Barrier(window), approve_(std::move(approve)) {
  setObjectName(QStringLiteral("RemiseApprovalDialog"));
  setClosesOnTap(false);
  // On a phone the card spans the width and a third of the height: a 390x844 screen gives 390x281.
  cardSize_ = Platform::isPhone() ? QSize(screenSize.width(), screenSize.height() / 3)
                                  : QSize(400, 300);
  card_ = new SurfaceBox(
      {.fill = AppColors::bgColor.toQColor(), .corners = Corners::all(20), .elevation = 3}, this);
  card_->setObjectName(QStringLiteral("RemiseApprovalCard"));
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(16);
  auto* title = new QLabel(trText(kTitle), card_);
  title->setObjectName(QStringLiteral("title"));
  title->setWordWrap(true);
  QFont font = title->font();
  font.setPixelSize(18);
  font.setBold(true);
  title->setFont(font);
  column->addWidget(title);

  XTextFieldText::FullOptions fieldOptions;
  fieldOptions.obscureText = true;
  fieldOptions.validator = [this](const QString& text) -> std::optional<QString> {
    // Emptiness is tested first, so a field emptied after a refusal asks for a password instead of
    // repeating the refusal.
    if (text.isEmpty()) return trText(kRequired);
    if (denied_) return trText(kDenied);
    return std::nullopt;
  };
  field_ = XTextFieldText::full(
      nullptr, trText(kLabel),
      [this](const QString&) {
        // The refusal belongs to the text that was sent; it must be cleared before validating, or
        // the edited text would still show it.
        denied_ = false;
        field_->validate();
      },
      QColor(0x13, 0x13, 0x13), std::move(fieldOptions));
  field_->setParent(card_);
  field_->setObjectName(QStringLiteral("password"));
  column->addWidget(field_);
  column->addStretch();

  auto* row = new QHBoxLayout();
  row->setSpacing(12);
  XButton* cancel = XButton::deleteButton([this] { finish(false); }, QStringLiteral("Annuler"));
  cancel->setObjectName(QStringLiteral("cancel"));
  XButton* validate = XButton::primaryFull(
      [this] { startDetached(valider(), "Remise approval"); }, trText("Valider"));
  validate->setObjectName(QStringLiteral("validate"));
  row->addWidget(cancel, 1);
  row->addWidget(validate, 1);
  column->addLayout(row);

  showOver();
  if (field_->lineEdit()) field_->lineEdit()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> RemiseApprovalDialog::valider() {
  // Pressing Enter again while an answer is pending ends here, so one approval runs at a time.
  if (checking_ || isClosed()) co_return;
  const QPointer<RemiseApprovalDialog> self(this);
  // Cleared before validate(), since a refusal left from the previous try would fail the validator
  // and block a retry.
  denied_ = false;
  if (!field_->validate()) co_return;
  checking_ = true;
  // The copy lives in the coroutine's frame, so the callable and its captures outlast the dialog
  // if it is destroyed during the wait.
  const Approve approve = approve_;
  const bool approved = co_await approve(field_->text());
  // No member may be touched before this test, because the dialog can be deleted while the answer
  // is pending.
  if (!self) co_return;
  checking_ = false;
  // Cancelled during the wait: the late answer is dropped.
  if (isClosed()) co_return;
  if (approved) {
    finish(true);
    co_return;
  }
  // Set before validate(), which reads it to choose the message.
  denied_ = true;
  field_->validate();
}

void RemiseApprovalDialog::finish(bool approved) {
  // The first outcome stands; later calls change nothing.
  if (isClosed()) return;
  approved_ = approved;
  dismiss();
}

void RemiseApprovalDialog::closed() {
  // The typed password is not kept once the dialog closes.
  field_->setText(QString());
  // approved_ starts false, so a close that bypasses finish() reports no approval.
  emit finished(approved_);
}

void RemiseApprovalDialog::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !isClosed()) {
    event->accept();
    startDetached(valider(), "Remise approval");
    return;
  }
  Barrier::keyPressEvent(event);
}

void RemiseApprovalDialog::place() {
  // Without a parent the dialog itself takes the card's size and the card fills it.
  if (!parentWidget()) {
    resize(cardSize_);
    card_->setGeometry(rect());
    return;
  }
  setGeometry(parentWidget()->rect());
  const int w = std::min(cardSize_.width(), width());
  // The height grows to the content's minimum but stops at the window's: a 400x300 card in a
  // 360x640 window, needing no more than 300, becomes 360x300 at (0, 170).
  const int h = std::min(std::max(cardSize_.height(), card_->minimumSizeHint().height()), height());
  card_->setGeometry((width() - w) / 2, std::max(0, (height() - h) / 2), w, h);
}

XButton* RemiseApprovalDialog::cancelButton() const {
  // Found by the object name given in the constructor; the two strings must match.
  return findChild<XButton*>(QStringLiteral("cancel"));
}

XButton* RemiseApprovalDialog::validateButton() const {
  return findChild<XButton*>(QStringLiteral("validate"));
}

}  // namespace zelvora
