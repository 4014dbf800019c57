#pragma once

#include <QColor>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

#include "presentation/core/barrier.h"

class QLabel;

namespace zelvora {

class XButton;

struct ConfirmDialogOptions {
  QString title;
  QString content;
  QString cancelLabel = QStringLiteral("Annuler");
  QString confirmLabel = QStringLiteral("Continuer ?");
  QColor background{0xFD, 0xFD, 0xFE};
  int cornerRadius = 20;
  // When set, confirming runs it and leaves the dialog open (the action
  // closes it, or what it opens takes the dialog's place).
  std::function<void()> onConfirm;
};

// A modal dialog over a dimmed window: title, content, a cancel button and a
// confirm button. It lies above the pages, so the close step and Escape
// close it (as cancel does); a tap beside it does not. It holds the keyboard
// focus while it is open.
class ConfirmDialog : public Barrier {
  Q_OBJECT

 public:
  using Options = ConfirmDialogOptions;

  // Opens over `host`'s window (the active window when null).
  static ConfirmDialog* open(QWidget* host, Options options);
  // Opens and completes with true on confirm, false on cancel or close.
  static QCoro::Task<bool> ask(QWidget* host, Options options);

  XButton* cancelButton() const { return cancel_; }
  XButton* confirmButton() const { return confirm_; }
  QWidget* card() const { return card_; }

  // Closes with `confirmed` (once).
  void finish(bool confirmed);

 signals:
  void finished(bool confirmed);

 protected:
  void place() override;
  void closed() override { emit finished(confirmed_); }

 private:
  ConfirmDialog(QWidget* window, Options options);

  Options options_;
  QWidget* card_ = nullptr;
  XButton* cancel_ = nullptr;
  XButton* confirm_ = nullptr;
  bool confirmed_ = false;
};

}  // namespace zelvora
