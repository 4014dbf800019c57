#include "presentation/core/confirm_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

#include "presentation/core/navigator.h"
#include "presentation/core/surface.h"
#include "presentation/core/x_button.h"

namespace zelvora {
namespace {

class Card final : public QWidget {
 public:
  Card(QColor background, int radius, QWidget* parent)
      : QWidget(parent), background_(background), radius_(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    Surface::Style style;
    style.fill = background_;
    style.corners = Corners::all(radius_);
    style.elevation = 3;
    Surface::paint(p, rect(), style);
  }

 private:
  QColor background_;
  int radius_;
};

QWidget* hostWindow(QWidget* host) {
  if (host) return host->window();
  if (QWidget* active = QApplication::activeWindow()) return active;
  const auto tops = QApplication::topLevelWidgets();
  for (QWidget* w : tops) {
    if (w->isVisible()) return w;
  }
  return nullptr;
}

}  // namespace

ConfirmDialog* ConfirmDialog::open(QWidget* host, Options options) {
  return new ConfirmDialog(hostWindow(host), std::move(options));
}

namespace {

// The answer of a dialog, and the coroutine waiting for it.
struct Answer {
  std::optional<bool> value;
  std::coroutine_handle<> waiting;
};

class AnswerAwaiter {
 public:
  explicit AnswerAwaiter(std::shared_ptr<Answer> answer) : answer_(std::move(answer)) {}
  bool await_ready() const { return answer_->value.has_value(); }
  void await_suspend(std::coroutine_handle<> handle) { answer_->waiting = handle; }
  bool await_resume() const { return answer_->value.value_or(false); }

 private:
  std::shared_ptr<Answer> answer_;
};

}  // namespace

QCoro::Task<bool> ConfirmDialog::ask(QWidget* host, Options options) {
  auto answer = std::make_shared<Answer>();
  ConfirmDialog* dialog = open(host, std::move(options));
  QObject::connect(dialog, &ConfirmDialog::finished, [answer](bool confirmed) {
    answer->value = confirmed;
    // Once the event loop turns: the dialog's own click is still running.
    if (const auto handle = std::exchange(answer->waiting, {})) {
      QTimer::singleShot(0, [handle] { handle.resume(); });
    }
  });
  co_return co_await AnswerAwaiter(answer);
}

ConfirmDialog::ConfirmDialog(QWidget* window, Options options)
    : QWidget(window), options_(std::move(options)) {
  setObjectName(QStringLiteral("ConfirmDialog"));
  card_ = new Card(options_.background, options_.cornerRadius, this);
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
  if (window) window->installEventFilter(this);
  place();
  show();
  raise();
  setFocusPolicy(Qt::StrongFocus);
  focusBefore_ = this->window()->focusWidget();
  setFocus(Qt::OtherFocusReason);
  Navigator::instance().pushOverlay(this, [this] { finish(false); });
}

void ConfirmDialog::finish(bool confirmed) {
  if (done_) return;
  done_ = true;
  Navigator::instance().removeOverlay(this);
  const bool hadFocus = hasFocus() || isAncestorOf(window()->focusWidget());
  hide();
  deleteLater();
  if (hadFocus && focusBefore_ && focusBefore_->isVisible()) focusBefore_->setFocus(Qt::OtherFocusReason);
  emit finished(confirmed);
}

void ConfirmDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    finish(false);
    return;
  }
  QWidget::keyPressEvent(event);
}

void ConfirmDialog::place() {
  if (!parentWidget()) {
    resize(420, 200);
    card_->setGeometry(rect());
    return;
  }
  setGeometry(parentWidget()->rect());
  const int w = std::min(420, std::max(260, width() - 40));
  card_->setFixedWidth(w);
  card_->adjustSize();
  card_->move((width() - w) / 2, std::max(0, (height() - card_->height()) / 2));
}

void ConfirmDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 80));
}

bool ConfirmDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelvora
