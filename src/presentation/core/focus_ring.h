#pragma once

#include <QPointer>
#include <QWidget>

namespace zelvora {

// A ring drawn around the control that took the keyboard focus from the
// keyboard (Tab, Shift+Tab, a shortcut), over whatever the control paints
// itself. Text fields show their caret and are left as they are; a click
// hides the ring.
class FocusRing final : public QWidget {
 public:
  // Starts following the focus, once per application.
  static void install();
  // The ring, or null before install().
  static FocusRing* current();

  // The control the ring is drawn around; null while it is hidden.
  QWidget* target() const { return isVisible() ? target_.data() : nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class Follower;

  FocusRing();
  void follow(QWidget* target);
  void place();

  QPointer<QWidget> target_;
};

}  // namespace zelvora
