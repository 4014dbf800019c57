#include <QApplication>
#include <QCommandLineParser>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/feature_pages.h"
#include "app/module_check.h"
#include "app/quit_on_first_paint.h"
#include "core/log.h"
#include "presentation/comptabilite/widgets/export_data_widget.h"
#include "presentation/core/components/camera_scan_view.h"
#include "presentation/core/location.h"
#include "presentation/gestion_commandes/commande_whatsapp.h"
#include "presentation/gestion_equipements/product_code_scanner.h"
#include "presentation/gestion_presences/widgets/check_presence_widget.h"
#include "presentation/main/app_startup.h"
#include "presentation/main/main_window.h"
#include "presentation/register/widgets/structure_form.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  zelvora::installFeaturePages();
  zelvora::AppStartup::setUpApplication();

  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                               QStringLiteral("Quit after <ms> milliseconds."), QStringLiteral("ms"));
  parser.addOption(quitAfter);
  QCommandLineOption quitOnFirstPaint(QStringLiteral("quit-on-first-paint"),
                                      QStringLiteral("Quit once the first frame is painted."));
  parser.addOption(quitOnFirstPaint);
  QCommandLineOption checkModules(
      QStringLiteral("check-modules"),
      QStringLiteral("After the first frame, load each feature module, report and quit."));
  parser.addOption(checkModules);
  parser.process(app);

  zelvora::QuitOnFirstPaint firstPaint;
  if (parser.isSet(quitOnFirstPaint)) app.installEventFilter(&firstPaint);
  zelvora::ModuleCheck moduleCheck;
  if (parser.isSet(checkModules)) app.installEventFilter(&moduleCheck);

  zelvora::AppStartup::openPreferences();
  try {
    zelvora::AppStartup::openLocalDatabase();
  } catch (const std::exception& error) {
    // A read-only folder or a full disk: the user is told, nothing crashes.
    zelvora::logError(std::string("Opening the local database failed: ") + error.what());
    std::optional<int> closeAfter;
    if (parser.isSet(quitAfter)) closeAfter = parser.value(quitAfter).toInt();
    zelvora::AppStartup::showStartupFailure(
        zelvora::AppStartup::databaseFailureText(zelvora::AppStartup::applicationSupportDirectory(),
                                                 error),
        closeAfter);
    return 1;
  }
  zelvora::AppStartup::initNecessaireData();
  const std::string startPage = zelvora::AppStartup::initialRoute();
  zelvora::AppStartup::initLocalNotifications();
  zelvora::installExportDataWidget();
  zelvora::installCheckPresence();
  zelvora::installCommandeHooks();
  // The product form's camera scans: the point of sale's camera view, closed
  // after its first code.
  zelvora::productCodeScanner() = [](QWidget* parent,
                                     std::function<void(const std::string&)> onCode) {
    struct Scan {
      bool done = false;
      QPointer<zelvora::ScanDialog> dialog;
    };
    auto scan = std::make_shared<Scan>();
    scan->dialog = zelvora::openCameraScan(parent, [scan, onCode](const QString& code) {
      if (scan->done) return;
      scan->done = true;
      onCode(code.toStdString());
      if (scan->dialog) scan->dialog->dismiss();
    });
    if (scan->done && scan->dialog) scan->dialog->dismiss();
  };
  // The structure form's location pick starts at the device's position.
  zelvora::StructureForm::positionSource() =
      []() -> QCoro::Task<std::optional<std::pair<double, double>>> {
    const std::optional<zelvora::GeoPosition> position = co_await zelvora::determinePosition();
    if (!position) co_return std::nullopt;
    co_return std::make_pair(position->latitude, position->longitude);
  };

  zelvora::MainWindow window(startPage);
  window.show();

  if (parser.isSet(quitAfter)) {
    QTimer::singleShot(parser.value(quitAfter).toInt(), &app, &QApplication::quit);
  }
  return QApplication::exec();
}
