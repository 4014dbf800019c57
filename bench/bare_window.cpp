// The baseline of the start-up benchmark: a bare Qt program that shows a main
// window and quits once its first frame is painted, as `zelvora
// --quit-on-first-paint` does. With `--text` the window shows one line of text:
// the least any first frame with text costs.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>

#include "app/quit_on_first_paint.h"
#include "presentation/main/window_size.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  zelvora::QuitOnFirstPaint firstPaint;
  app.installEventFilter(&firstPaint);
  QMainWindow window;
  if (QApplication::arguments().contains(QStringLiteral("--text"))) {
    window.setCentralWidget(new QLabel(QStringLiteral("Connexion")));
  }
  // The size the application window opens at on this screen: the same pixels to fill.
  const QScreen* screen = QGuiApplication::primaryScreen();
  window.resize(zelvora::openingWindowSize(screen ? screen->availableGeometry().size()
                                                  : QSize(1280, 800)));
  window.show();
  return QApplication::exec();
}
