#include "presentation/vente/widgets/remise_approval_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

#include "core/detached_task.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/navigator.h"
#include "presentation/core/surface.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/widget_text.h"

namespace zelvora {
namespace {

class Card final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    Surface::Style style;
    style.fill = AppColors::bgColor.toQColor();
    style.corners = Corners::all(20);
    style.elevation = 3;
    Surface::paint(p, rect(), style);
  }
};

QWidget* hostWindow(QWidget* host) {
  if (host) return host->window();
  if (QWidget* active = QApplication::activeWindow()) return active;
  const auto tops = QApplication::topLevelWidgets();
  for (QWidget* w : tops) {
    if (w->isVisible() && w->isWindow()) return w;
  }
  return nullptr;
}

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

RemiseApprovalDialog* RemiseApprovalDialog::open(QWidget* host, QSize screenSize,
                                                 Approve approve) {
  return new RemiseApprovalDialog(hostWindow(host), screenSize, std::move(approve));
}

QCoro::Task<bool> RemiseApprovalDialog::ask(QSize screenSize, Approve approve, QWidget* host) {
  auto answer = std::make_shared<Answer>();
  RemiseApprovalDialog* dialog = open(host, screenSize, std::move(approve));
  QObject::connect(dialog, &RemiseApprovalDialog::finished, [answer](bool approved) {
    answer->value = approved;
    if (const auto handle = std::exchange(answer->waiting, {})) {
      QTimer::singleShot(0, [handle] { handle.resume(); });
    }
  });
  co_return co_await AnswerAwaiter(answer);
}

RemiseApprovalDialog::RemiseApprovalDialog(QWidget* window, QSize screenSize, Approve approve)
    : QWidget(window), approve_(std::move(approve)) {
  setObjectName(QStringLiteral("RemiseApprovalDialog"));
  cardSize_ = Platform::isPhone() ? QSize(screenSize.width(), screenSize.height() / 3)
                                  : QSize(400, 300);
  card_ = new Card(this);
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
    if (text.isEmpty()) return trText(kRequired);
    if (denied_) return trText(kDenied);
    return std::nullopt;
  };
  field_ = XTextFieldText::full(
      nullptr, trText(kLabel),
      [this](const QString&) {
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
  cancel_ = XButton::deleteButton([this] { finish(false); }, trText("Annuler"));
  cancel_->setObjectName(QStringLiteral("cancel"));
  validate_ = XButton::primaryFull(
      [this] { startDetached(valider(), "Remise approval"); }, trText("Valider"));
  validate_->setObjectName(QStringLiteral("validate"));
  row->addWidget(cancel_, 1);
  row->addWidget(validate_, 1);
  column->addLayout(row);

  if (window) window->installEventFilter(this);
  place();
  show();
  raise();
  setFocusPolicy(Qt::StrongFocus);
  if (field_->lineEdit()) field_->lineEdit()->setFocus(Qt::OtherFocusReason);
  Navigator::instance().pushOverlay(this, [this] { finish(false); });
}

QCoro::Task<> RemiseApprovalDialog::valider() {
  if (checking_ || done_) co_return;
  const QPointer<RemiseApprovalDialog> self(this);
  denied_ = false;
  if (!field_->validate()) co_return;
  checking_ = true;
  const Approve approve = approve_;
  const bool approved = co_await approve(field_->text());
  if (!self) co_return;
  checking_ = false;
  if (done_) co_return;
  if (approved) {
    finish(true);
    co_return;
  }
  denied_ = true;
  field_->validate();
}

void RemiseApprovalDialog::finish(bool approved) {
  if (done_) return;
  done_ = true;
  Navigator::instance().removeOverlay(this);
  // The typed password is not kept once the dialog closes.
  field_->setText(QString());
  hide();
  deleteLater();
  emit finished(approved);
}

void RemiseApprovalDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    finish(false);
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !done_) {
    event->accept();
    startDetached(valider(), "Remise approval");
    return;
  }
  QWidget::keyPressEvent(event);
}

void RemiseApprovalDialog::place() {
  if (!parentWidget()) {
    resize(cardSize_);
    card_->setGeometry(rect());
    return;
  }
  setGeometry(parentWidget()->rect());
  const int w = std::min(cardSize_.width(), width());
  const int h = std::min(std::max(cardSize_.height(), card_->minimumSizeHint().height()), height());
  card_->setGeometry((width() - w) / 2, std::max(0, (height() - h) / 2), w, h);
}

void RemiseApprovalDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 80));
}

bool RemiseApprovalDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelvora
