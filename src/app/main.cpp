#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "presentation/main/app_startup.h"
#include "presentation/main/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  zelvora::AppStartup::setUpApplication();

  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                               QStringLiteral("Quit after <ms> milliseconds."), QStringLiteral("ms"));
  parser.addOption(quitAfter);
  parser.process(app);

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
