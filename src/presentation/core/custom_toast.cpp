/*
 * Builds the coloured message bars and the quantity keypad panel, and passes each one to the
 * shared toast queue. Message toasts get their content from messageContent(), the keypad brings
 * its own, and bar() wraps either in a ToastBar. Three file-wide flags limit errors, warnings and
 * the keypad to one at a time: bar() raises the flag and the toast's closed signal lowers it.
 * Success toasts have no flag, so several can be queued. Close buttons act through the Navigator,
 * not on the toast directly.
 */
#include "presentation/core/custom_toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/log.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/navigator.h"
#include "presentation/core/quantity_keypad.h"
#include "presentation/core/toast_bar.h"
#include "presentation/core/toast_queue.h"
#include "presentation/core/x_button.h"

namespace zelvora {
namespace {

// These belong to the whole program, not to a window. bar() keeps pointers to them inside signal
// handlers, so they must outlive every toast.
bool errorOpen = false;
bool warningOpen = false;
bool keypadIsOpen = false;

const QString kInfoIcon = QStringLiteral("assets/icons/info-circle.svg");
const QString kSuccessIcon = QStringLiteral("assets/icons/success-circle.svg");

// The weight is on QFont's numeric scale, where 400 is normal and 800 is extra bold.
QLabel* lightLabel(const QString& text, int weight, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, CustomToast::kTextColor);
  label->setPalette(palette);
  QFont f = label->font();
  f.setWeight(static_cast<QFont::Weight>(weight));
  label->setFont(f);
  return label;
}

QWidget* closeIcon();

// Icon, title over message, the kind's action if any, and the close icon on the right.
QWidget* messageContent(const QString& icon, const QString& title, const QString& message,
                        QWidget* control) {
  auto* content = new QWidget();
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* iconLabel = new QLabel(content);
  iconLabel->setObjectName(QStringLiteral("icon"));
  iconLabel->setPixmap(AppIcons::tinted(icon, CustomToast::kTextColor, QSize(24, 24)));
  row->addWidget(iconLabel);
  row->addSpacing(16);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(4);
  QLabel* titleLabel = lightLabel(title, 800, content);
  titleLabel->setObjectName(QStringLiteral("title"));
  texts->addWidget(titleLabel);
  QLabel* messageLabel = lightLabel(message, 400, content);
  messageLabel->setObjectName(QStringLiteral("message"));
  texts->addWidget(messageLabel);
  row->addLayout(texts, 1);
  // Without a control neither the widget nor its 8 pixel gap is added, so the close icon directly
  // follows the texts.
  if (control) {
    // Gives the control to the content widget, so it is destroyed together with the toast's
    // content.
    control->setParent(content);
    row->addWidget(control, 0, Qt::AlignVCenter);
    row->addSpacing(8);
  }
  QWidget* close = closeIcon();
  close->setParent(content);
  row->addWidget(close, 0, Qt::AlignVCenter);
  return content;
}

QWidget* closeIcon() {
  auto* button = new QToolButton();
  button->setObjectName(QStringLiteral("close"));
  button->setAutoRaise(true);
  button->setIcon(AppIcons::glyphIcon(Glyph::close, CustomToast::kTextColor, 24));
  button->setIconSize(QSize(24, 24));
  button->setCursor(Qt::PointingHandCursor);
  // The button knows nothing of the toast it sits in; it asks the Navigator to step back, as the
  // keypad's cancel handler does.
  QObject::connect(button, &QToolButton::clicked, [] { Navigator::instance().back(); });
  return button;
}

// A press runs the action and nothing more: closing the toast is not done here.
XButton* actionButton(const QString& label, std::function<void()> action) {
  XButton* button = XButton::primaryFull(
      [action = std::move(action)] {
        if (action) action();
      },
      label);
  button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  button->setObjectName(QStringLiteral("action"));
  return button;
}

// Pass null for a kind that may appear several times. The flag goes up when the bar is built,
// before it is queued, so a toast still waiting its turn already counts as open.
ToastBar* bar(QWidget* content, const QColor& color, std::chrono::milliseconds duration,
              bool* flag) {
  auto* toast = new ToastBar(content, color, duration);
  if (flag) {
    *flag = true;
    QObject::connect(toast, &ToastBar::closed, [flag] { *flag = false; });
  }
  return toast;
}

}  // namespace

bool CustomToast::errorToastOpen() { return errorOpen; }
bool CustomToast::warningToastOpen() { return warningOpen; }
bool CustomToast::keypadOpen() { return keypadIsOpen; }

void CustomToast::errorToast(const std::optional<QString>& message) {
  // While an error toast is open or waiting, a further error is dropped, even with a different
  // message.
  if (errorOpen) return;
  // The default text replaces only a missing message; an empty string is shown as it is.
  QWidget* content =
      messageContent(kInfoIcon, QStringLiteral("Erreur"),
                     message.value_or(QStringLiteral("Un probleme est survenu")), nullptr);
  content->setObjectName(QStringLiteral("errorToast"));
  ToastQueue::instance().enqueue(bar(content, kErrorColor, kErrorDuration, &errorOpen));
}

void CustomToast::successToast(SuccessOptions options) {
  // Leaves the saved form even when another toast shows (that toast stays).
  if (options.back) Navigator::instance().backPage();
  // Read before options.action is moved into the button, because the duration further down still
  // depends on it and a moved-from function can't be relied on to tell.
  const bool withAction = static_cast<bool>(options.action);
  QWidget* content = messageContent(
      kSuccessIcon, QStringLiteral("Success"),
      options.message.value_or(QStringLiteral("Tache bien effectuée ")),
      withAction ? actionButton(options.actionLabel, std::move(options.action)) : nullptr);
  content->setObjectName(QStringLiteral("successToast"));
  ToastQueue::instance().enqueue(
      bar(content, kSuccessColor, withAction ? kSuccessActionDuration : kSuccessDuration, nullptr));
}

void CustomToast::warningToast(const QString& label, std::function<void()> action,
                               const QString& text) {
  // As with errors, a second warning is dropped along with its action. The label matters only when
  // there is an action, since otherwise no button is made.
  if (warningOpen) return;
  QWidget* content =
      messageContent(kInfoIcon, QStringLiteral("Attention"), text,
                     action ? actionButton(label, std::move(action)) : nullptr);
  content->setObjectName(QStringLiteral("warningToast"));
  ToastQueue::instance().enqueue(bar(content, kWarningColor, kWarningDuration, &warningOpen));
}

void CustomToast::toastKeybord(QuantityHandler onQuantity) {
  logLine("toastKeybord");
  if (keypadIsOpen) return;
  // Shared, because std::function may copy the handler and all copies must see the same value. A
  // bool captured by value would be separate in each copy.
  auto delivered = std::make_shared<bool>(false);
  auto* keypad = new QuantityKeypad([] { Navigator::instance().back(); },
                                    [onQuantity = std::move(onQuantity), delivered](int q) {
                                      // Only the first quantity counts. The mark is set before the
                                      // caller's handler runs, so a second press, or a re-entrant
                                      // call from that handler, delivers nothing.
                                      if (*delivered) return;
                                      *delivered = true;
                                      // A missing handler counts as acceptance. If the handler
                                      // returns false, the keypad still steps back but no success
                                      // toast follows.
                                      const bool taken = !onQuantity || onQuantity(q);
                                      // The caller's handler has already run, so keypadOpen() is
                                      // still true inside it. Nothing captured is read after this
                                      // call, so the rest does not depend on the keypad outliving
                                      // it.
                                      Navigator::instance().back();
                                      // No success over the caller's own refusal.
                                      if (taken) CustomToast::successToast();
                                    });
  // The keypad is the whole content here, without the icon, texts and close button of a message
  // toast.
  ToastBar* panel = bar(keypad, kWarningColor, kKeypadDuration, &keypadIsOpen);
  panel->setLetsFieldsThrough(false);
  ToastQueue::instance().enqueue(panel);
}

}  // namespace zelvora
