#include <QApplication>
#include <QCommandLineParser>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zelvora"));

  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                               QStringLiteral("Quit after <ms> milliseconds."), QStringLiteral("ms"));
  parser.addOption(quitAfter);
  parser.process(app);

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Zelvora"));
  window.setMinimumSize(851, 650);
  window.show();

  if (parser.isSet(quitAfter)) {
    QTimer::singleShot(parser.value(quitAfter).toInt(), &app, &QApplication::quit);
  }
  return QApplication::exec();
}
