// The baseline of the start-up benchmark: a bare Qt program that shows a main
// window and quits once its first frame is painted, as `zelvora
// --quit-on-first-paint` does.

#include <QApplication>
#include <QEvent>
#include <QMainWindow>

namespace {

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

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QuitOnFirstPaint firstPaint;
  app.installEventFilter(&firstPaint);
  QMainWindow window;
  window.resize(851, 650);  // the application window's least size
  window.show();
  return QApplication::exec();
}
