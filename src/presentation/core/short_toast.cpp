/*
 * Shows a brief text label low in a window, keeping the latest one in a shared guarded pointer
 * that turns null when the label is destroyed.
 */
#include "presentation/core/short_toast.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace zelvora {
namespace {

QPointer<ShortToast>& showing() {
  static QPointer<ShortToast> toast;
  return toast;
}

}  // namespace

ShortToast* ShortToast::show(const QString& text, QWidget* host) {
  QWidget* window = host ? host->window() : QApplication::activeWindow();
  if (!window) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible()) {
        window = w;
        break;
      }
    }
  }
  // Deleting the old toast at once also drops its pending timer, whose receiver it is.
  if (showing()) delete showing().data();
  auto* toast = new ShortToast(text, window);
  showing() = toast;
  return toast;
}

ShortToast* ShortToast::current() { return showing(); }

ShortToast::ShortToast(const QString& text, QWidget* window) : QLabel(text, window) {
  setObjectName(QStringLiteral("ShortToast"));
  setStyleSheet(QStringLiteral(
      "QLabel { background: #000000; color: #FFFFFF; border-radius: 14px; padding: 6px 14px; }"));
  adjustSize();
  if (window) {
    // In an 800 x 600 window a 200 x 30 toast lands at x 300, y 522.
    move((window->width() - width()) / 2, window->height() - height() - 48);
  }
  QLabel::show();
  raise();
  QTimer::singleShot(kDurationMs, this, &QObject::deleteLater);
}

}  // namespace zelvora
