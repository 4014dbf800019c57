/*
 * Shows a title, a text and two buttons on a card centred over a window, and reports one yes or no
 * answer. open() creates the dialog, and the constructor builds the card and shows it as its last
 * step. Both buttons lead to finish(), unless the options carry their own confirm action; finish()
 * stores the answer and dismisses, and the closing hook then emits the stored value.
 */
#include "presentation/core/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "presentation/core/surface.h"
#include "presentation/core/x_button.h"

namespace zelvora {

ConfirmDialog* ConfirmDialog::open(QWidget* host, Options options) {
  return new ConfirmDialog(Barrier::windowFor(host), std::move(options));
}

// Not a coroutine itself: open() runs during the call, so the dialog is up before the returned
// task is awaited.
QCoro::Task<bool> ConfirmDialog::ask(QWidget* host, Options options) {
  return awaitAnswer(open(host, std::move(options)));
}

// The parameter has been moved from by the time the body runs, so everything below reads options_.
ConfirmDialog::ConfirmDialog(QWidget* window, Options options)
    : Barrier(window), options_(std::move(options)) {
  setObjectName(QStringLiteral("ConfirmDialog"));
  setClosesOnTap(false);
  card_ = new SurfaceBox({.fill = options_.background,
                          .corners = Corners::all(options_.cornerRadius),
                          .elevation = 3},
                         this);
  card_->setObjectName(QStringLiteral("ConfirmDialogCard"));
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(14);
  auto* title = new QLabel(options_.title, card_);
  title->setObjectName(QStringLiteral("title"));
  QFont font = title->font();
  font.setPixelSize(20);
  font.setBold(true);
  title->setFont(font);
  auto* content = new QLabel(options_.content, card_);
  content->setObjectName(QStringLiteral("content"));
  content->setWordWrap(true);
  column->addWidget(title);
  column->addWidget(content);
  auto* row = new QHBoxLayout();
  row->addStretch();
  cancel_ = XButton::secondary([this] { finish(false); }, options_.cancelLabel);
  cancel_->setObjectName(QStringLiteral("cancel"));
  confirm_ = XButton::primaryFull(
      [this] {
        if (options_.onConfirm) {
          // Runs a copy, because the action may close the dialog and destroy options_ along with
          // the function being executed. The answer stays false on this path unless the action
          // calls finish(true).
          const auto action = options_.onConfirm;
          action();
          return;
        }
        finish(true);
      },
      options_.confirmLabel,
      {.background = QColor(0x13, 0x13, 0x13), .borderColor = QColor(0x13, 0x13, 0x13),
       .textColor = QColor(0xFD, 0xFD, 0xFE)});
  confirm_->setObjectName(QStringLiteral("confirm"));
  row->addWidget(cancel_);
  row->addWidget(confirm_);
  column->addLayout(row);
  // Comes last because place() needs card_ with its content already laid out.
  showOver();
}

// The answer is stored before dismiss(), since closed() emits it. Once the dialog is closed, a
// later call cannot change the answer.
void ConfirmDialog::finish(bool confirmed) {
  if (isClosed()) return;
  confirmed_ = confirmed;
  dismiss();
}

void ConfirmDialog::place() {
  if (!parentWidget()) {
    resize(420, 200);
    card_->setGeometry(rect());
    return;
  }
  setGeometry(parentWidget()->rect());
  // 20 pixels are left on each side, within 260 to 420: a window 360 wide gives a card of 320, one
  // 1200 wide gives 420.
  const int w = std::min(420, std::max(260, width() - 40));
  // The width is fixed first, so that adjustSize() finds the height the wrapped text needs at that
  // width. A card taller than the window starts at the top edge, keeping its title in view.
  card_->setFixedWidth(w);
  card_->adjustSize();
  card_->move((width() - w) / 2, std::max(0, (height() - card_->height()) / 2));
}

}  // namespace zelvora
