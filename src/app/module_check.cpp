/*
 * Puts the loadable modules to use one after another and turns the results into log lines and an
 * exit status. ModuleCheck::start queues runChecks, which notes the mapped libraries, runs the
 * checks in sequence, folds their results into one flag and leaves the event loop. The document
 * and network checks are coroutines that let the loop run while they wait; the others finish in
 * one go.
 */
#include "app/module_check.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QGraphicsView>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/config/http_client.h"
#include "core/config/http_error.h"
#include "core/config/http_options.h"
#include "core/detached_task.h"
#include "core/log.h"
#include "core/module_loader.h"
#include "output/spreadsheets_module.h"
#include "platform/location/geolocation.h"
#include "presentation/comptabilite/widgets/chart.h"
#include "presentation/core/components/camera_scan_view.h"
#include "presentation/core/util/path/pdf_preview.h"

namespace zelvora {
namespace {

// The shared libraries mapped now, by file.
QStringList mappedLibraries() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  QStringList files;
  if (!maps.open(QIODevice::ReadOnly)) return files;
  QSet<QString> seen;
  // A library has a line for each mapped segment, so `seen` keeps the first. Lines without a
  // slash, such as the heap's, name no file.
  for (const QByteArray& line : maps.readAll().split('\n')) {
    const qsizetype slash = line.indexOf('/');
    if (slash < 0) continue;
    const QString file = QString::fromUtf8(line.mid(slash));
    if (!file.contains(QLatin1String(".so")) || seen.contains(file)) continue;
    seen.insert(file);
    files << file;
  }
  return files;
}

void report(const char* what, bool ok, const std::string& detail = {}) {
  logLine(std::string("check ") + what + (ok ? " ok" : " failed") +
          (detail.empty() ? "" : " " + detail));
}

QCoro::Task<bool> checkDocument() {
  QPointer<PdfPreviewDialog> preview = pdfPreviewBarCode("ZELVORA-1");
  if (!preview) co_return false;
  // Waits only while there is neither a document nor an error: a signal sent before the wait would
  // not come again.
  if (preview->document().isEmpty() && !preview->showsError()) {
    co_await qCoro(preview.data(), &PdfPreviewDialog::documentReady);
  }
  // The dialog may have been deleted during the wait; the QPointer is then null.
  if (!preview) co_return false;
  const bool ok = preview->document().startsWith("%PDF") && preview->pageCount() == 1;
  report("document", ok, std::to_string(preview->document().size()) + " bytes, " +
                             std::to_string(preview->pageCount()) + " page");
  preview->finish();
  co_return ok;
}

bool checkChart() {
  Chart chart;
  chart.resize(300, 200);
  // The chart is never shown: grab below paints it into a pixmap.
  chart.setData({{3, QColor(0x1E, 0x88, 0xE5)}, {1, QColor(0xE5, 0x39, 0x35)}}, 4);
  const bool ok = !chart.findChildren<QGraphicsView*>().isEmpty() && !chart.grab().isNull();
  report("chart", ok);
  return ok;
}

bool checkCameraPage() {
  QWidget* window = QApplication::activeWindow();
  // With no active window, the first visible top-level one is taken; if there is none, the dialog
  // is opened with a null window.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!window && w->isVisible()) window = w;
  }
  QPointer<ScanDialog> dialog = openCameraScan(window, [](const QString&) {});
  auto* view = dialog ? dialog->findChild<CameraScanView*>() : nullptr;
  const bool ok = view && view->scanner();
  report("camera", ok);
  if (dialog) dialog->dismiss();
  return ok;
}

bool checkExport() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("clients.xlsx"));
  std::string error;
  bool written = false;
  try {
    const output::SpreadsheetsModule& sheets = output::spreadsheets();
    written = sheets.writeXlsxTable(path.toStdString(), sheets.clientsTable({}), &error);
  } catch (const ModuleUnavailable& e) {
    error = e.what();
  }
  QFile file(path);
  // An xlsx file is a zip archive, which begins with "PK". A failed write stops the test before
  // the file is opened.
  const bool ok = written && file.open(QIODevice::ReadOnly) && file.read(2) == "PK";
  report("export", ok, error);
  return ok;
}

bool checkPosition() {
  // Without a position source the service counts as off; the module must still load.
  Geolocation::current().isLocationServiceEnabled();
  // Read after the call above, which is what brings the module in.
  const std::vector<std::string> loaded = loadedModules();
  const bool ok = std::find(loaded.begin(), loaded.end(), "positioning") != loaded.end();
  report("position", ok);
  return ok;
}

// A GET of the backend's contact record: the network module comes with it.
QCoro::Task<bool> checkNetwork() {
  // Lives in the coroutine's frame, so it outlasts the wait for the reply.
  HttpClient client(HttpOptions::fromSettings());
  std::string detail;
  bool ok = false;
  try {
    const HttpReply reply = co_await client.get("/api/contactUs/");
    ok = reply.status == 200;
    detail = std::to_string(reply.status);
  } catch (const std::exception& e) {
    detail = e.what();
  }
  report("network", ok, detail);
  co_return ok;
}

QCoro::Task<> runChecks() {
  // Taken before the first check, or the libraries the checks bring in would be missing from the
  // "mapped-after" lines.
  const QStringList before = mappedLibraries();
  for (const QString& file : before) logLine("mapped " + file.toStdString());
  logLine("first frame");
  bool ok = co_await checkDocument();
  // The check stands left of `&&` so that it runs even after a failure: with ok false and a chart
  // that passes, ok stays false.
  ok = checkChart() && ok;
  ok = checkCameraPage() && ok;
  ok = checkExport() && ok;
  ok = checkPosition() && ok;
  ok = co_await checkNetwork() && ok;
  std::string modules;
  for (const std::string& name : loadedModules()) modules += (modules.empty() ? "" : ",") + name;
  logLine("modules " + modules);
  for (const QString& file : mappedLibraries()) {
    if (!before.contains(file)) logLine("mapped-after " + file.toStdString());
  }
  // main closes the store cleanly only when this status is 0.
  QCoreApplication::exit(ok ? 0 : 1);
}

}  // namespace

void ModuleCheck::start() {
  // After the frame: the maps then show what the first frame needed.
  QTimer::singleShot(0, this, [] { startDetached(runChecks(), "module check"); });
}

}  // namespace zelvora
