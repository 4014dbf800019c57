#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <chrono>
#include <cstdio>

namespace zelvora {

// Writes "first-paint-ns <n>", the monotonic clock in nanoseconds, once the event loop is back
// from painting the first frame (the start-up benchmark reads it; its bare baseline window
// writes it the same way).
class FirstPaintTime : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !noted_) {
      noted_ = true;
      QMetaObject::invokeMethod(
          qApp,
          [this] {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::printf("first-paint-ns %lld\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            std::fflush(stdout);
            afterFirstPaint();
          },
          Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }
  virtual void afterFirstPaint() {}

 private:
  bool noted_ = false;
};

// The same, then quits (the bare baseline window).
class QuitOnFirstPaint : public FirstPaintTime {
 protected:
  void afterFirstPaint() override { QApplication::quit(); }
};

}  // namespace zelvora
