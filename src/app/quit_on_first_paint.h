#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>

namespace zelvora {

// Quits the application once its first frame is painted (the start-up benchmark; its bare
// baseline window uses the same filter).
class QuitOnFirstPaint : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !quitting_) {
      quitting_ = true;
      QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool quitting_ = false;
};

}  // namespace zelvora
