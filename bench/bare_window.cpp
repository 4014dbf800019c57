// The baseline of the start-up benchmark: a bare Qt program that shows a main
// window and quits once its first frame is painted, as `zelvora
// --quit-on-first-paint` does.

#include <QApplication>
#include <QMainWindow>

#include "app/quit_on_first_paint.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  zelvora::QuitOnFirstPaint firstPaint;
  app.installEventFilter(&firstPaint);
  QMainWindow window;
  window.resize(851, 650);  // the application window's least size
  window.show();
  return QApplication::exec();
}
