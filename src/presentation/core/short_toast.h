#pragma once

#include <QLabel>
#include <QString>

namespace zelvora {

// The platform's short toast: white text on black near the bottom of the
// window, for about 2 seconds; a newer one replaces it.
class ShortToast : public QLabel {
  Q_OBJECT

 public:
  static constexpr int kDurationMs = 2000;

  // Over `host`'s window (the active window when null).
  static ShortToast* show(const QString& text, QWidget* host = nullptr);
  // The one showing, or nullptr.
  static ShortToast* current();

 private:
  ShortToast(const QString& text, QWidget* window);
};

}  // namespace zelvora
