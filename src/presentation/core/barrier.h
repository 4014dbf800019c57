#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>

#include "core/one_shot_wait.h"

namespace zelvora {

// A dimmed layer over the whole window that holds one panel above the pages.
// A tap on the layer closes it, and so do Escape and the close step. The
// keyboard focus moves into the layer while it is open and goes back after. Subclasses build
// their panel, place it, and call showOver() once it is built.
class Barrier : public QWidget {
  Q_OBJECT

 public:
  // Closes the layer, once.
  void dismiss();
  bool isClosed() const { return closed_; }

  // The window a layer opens over: `host`'s, else the active one, else the
  // first visible top-level one.
  static QWidget* windowFor(QWidget* host);

 protected:
  explicit Barrier(QWidget* window);

  // A tap on the dimmed layer closes it (the default); dialogs that wait
  // for an answer turn this off.
  void setClosesOnTap(bool closes) { closesOnTap_ = closes; }

  // Shows the layer over the window and puts it on the close step's stack.
  void showOver();
  // Lays the layer and its panel out; runs again when the window is resized.
  virtual void place() = 0;
  // Runs after the layer has closed.
  virtual void closed() {}

  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool closed_ = false;
  bool closesOnTap_ = true;
  QPointer<QWidget> focusBefore_;
};

// Completes with the answer a dialog's `finished(bool)` signal gives, from
// the event loop; false when the dialog is destroyed without one.
template <class Dialog>
QCoro::Task<bool> awaitAnswer(Dialog* dialog) {
  auto wait = std::make_shared<OneShotWait<bool>>();
  QObject::connect(dialog, &Dialog::finished, [wait](bool answer) {
    wait->value = answer;
    wait->finish();
  });
  QObject::connect(dialog, &QObject::destroyed, [wait] { wait->finish(); });
  OneShotAwaiter<bool> answered{wait};
  const std::optional<bool> answer = co_await answered;
  co_return answer.value_or(false);
}

}  // namespace zelvora
