#include <QApplication>
#include <QCommandLineParser>
#include <QEvent>
#include <QTimer>

#include "core/allocator_tuning.h"
#include "presentation/main/app_startup.h"
#include "presentation/main/main_window.h"

namespace {

// Quits once the first frame is painted (the start-up benchmark).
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
  zelvora::tuneAllocator();
  QApplication app(argc, argv);
  zelvora::AppStartup::setUpApplication();

  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                               QStringLiteral("Quit after <ms> milliseconds."), QStringLiteral("ms"));
  parser.addOption(quitAfter);
  QCommandLineOption quitOnFirstPaint(QStringLiteral("quit-on-first-paint"),
                                      QStringLiteral("Quit once the first frame is painted."));
  parser.addOption(quitOnFirstPaint);
  parser.process(app);

  QuitOnFirstPaint firstPaint;
  if (parser.isSet(quitOnFirstPaint)) app.installEventFilter(&firstPaint);

  zelvora::AppStartup::openPreferences();
  zelvora::AppStartup::openLocalDatabase();
  zelvora::AppStartup::initNecessaireData();
  const std::string startPage = zelvora::AppStartup::initialRoute();
  zelvora::AppStartup::initLocalNotifications();

  zelvora::MainWindow window(startPage);
  window.show();

  if (parser.isSet(quitAfter)) {
    QTimer::singleShot(parser.value(quitAfter).toInt(), &app, &QApplication::quit);
  }
  return QApplication::exec();
}
