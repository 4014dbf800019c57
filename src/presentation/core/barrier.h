#pragma once

#include <QPointer>
#include <QWidget>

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

 protected:
  explicit Barrier(QWidget* window);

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
  QPointer<QWidget> focusBefore_;
};

}  // namespace zelvora
