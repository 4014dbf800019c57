/*
 * Wraps a control so that a left click on it opens a popover with one button per entry of
 * kExports. A button starts the coroutine runExport, which reads the records through the services,
 * packs them into a function that can build the table, and has a worker thread run that function
 * and write the workbook. Widgets, toasts and the loading overlay are handled outside the worker's
 * function, which holds its own data and no pointer to the widget. The widget may be destroyed
 * while an export is suspended, so runExport checks a QPointer before it touches members again.
 */
#include "presentation/comptabilite/widgets/export_data_widget.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>
#include <utility>

#include "core/clock.h"
#include "core/detached_task.h"
#include "core/error_text.h"
#include "core/log.h"
#include "core/module_loader.h"
#include "core/worker_task.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/services/client_services.h"
#include "infrastructure/dal/services/comptabilite_services.h"
#include "infrastructure/dal/services/depense_services.h"
#include "infrastructure/dal/services/devis_facture_services.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "infrastructure/dal/services/user_account_services.h"
#include "output/spreadsheets_module.h"
#include "platform/urls/url_opener.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/navigator.h"
#include "presentation/core/popover.h"
#include "presentation/core/x_button.h"
#include "presentation/main/frame_slots.h"

namespace zelvora {
namespace {

// Passes the size explicitly because a string_view need not end in a null character.
QString text(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}


// What the toast shows of a path: each "\" and "/" as " -> ".
QString shownPath(QString path) {
  return path.replace(QLatin1Char('\\'), QStringLiteral(" -> "))
      .replace(QLatin1Char('/'), QStringLiteral(" -> "));
}

// The two error toasts separate two cases: a URL the opener does not accept is reported with its
// path, while one it accepts but fails to open is reported as a file type the device cannot open.
void openWrittenFile(const QString& path) {
  const QUrl url = QUrl::fromLocalFile(path);
  UrlOpener& opener = UrlOpener::current();
  if (opener.canOpen(url)) {
    if (!opener.open(url)) {
      CustomToast::errorToast(
          QStringLiteral("Desole mais votre appareil ne peux ouvrir ce type de fichier"));
    }
    Navigator::instance().back();
  } else {
    CustomToast::errorToast(QStringLiteral("Desole mais nous ne pouvons acceder a: ") + path);
  }
}

}  // namespace

// The order of the initialisers must follow the order of the fields in ExportServices.
ExportServices ExportServices::make() {
  return {std::make_shared<DevisFactureServices>(), std::make_shared<DepenseServices>(),
          std::make_shared<EquipementServices>(), std::make_shared<UserAccountServices>(),
          std::make_shared<ClientServices>(), std::make_shared<ComptabiliteServices>()};
}

ExportDataWidget::ExportDataWidget(QWidget* control, ExportServices services, QWidget* parent)
    : QWidget(parent), control_(control), services_(std::move(services)) {
  setObjectName(QStringLiteral("ExportDataWidget"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  control_->setParent(this);
  layout->addWidget(control_);
  // The filter lets this widget see the control's mouse events before the control does, so any
  // QWidget can serve as the trigger without a click signal of its own.
  control_->installEventFilter(this);
  setCursor(Qt::PointingHandCursor);
  // The folder is resolved once, here. A setting changed later is seen by widgets built
  // afterwards, not by this one.
  init();
}

// An empty variable or setting counts as absent and falls through to the next source. The last
// source can itself yield an empty string, which runExport reports instead of writing.
QString ExportDataWidget::exportDirectory() {
  const QByteArray fromEnv = qgetenv("ZELVORA_EXPORT_DIR");
  if (!fromEnv.isEmpty()) return QString::fromUtf8(fromEnv);
  const QString fromSettings = QSettings().value(QStringLiteral("export/directory")).toString();
  if (!fromSettings.isEmpty()) return fromSettings;
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void ExportDataWidget::init() { directory = exportDirectory(); }

// Reacts to the release, not the press, and returns true so that the control does not handle that
// release as well. Other buttons and other events go on to the base class.
bool ExportDataWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == control_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    openMenu();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void ExportDataWidget::openMenu() {
  // popover_ is a QPointer: it turns null by itself when the popover is destroyed, which lets the
  // menu open again. Until then a second click does nothing.
  if (popover_) return;
  auto* content = new QWidget();
  content->setObjectName(QStringLiteral("exportMenu"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(15, 15, 15, 15);
  column->setSpacing(10);
  for (const Export& e : kExports) {
    auto* icon = new QLabel();
    icon->setPixmap(AppIcons::tinted(QStringLiteral("assets/icons/menu/cloud_download.svg"),
                                     QColor(0x13, 0x13, 0x13), QSize(20, 20)));
    // The kind is copied into the handler, and the coroutine runs detached, so the click returns
    // at once and runExport reports its own outcome.
    XButton* button = XButton::primaryFull(
        [this, kind = e.kind] { startDetached(runExport(kind), "export"); },
        text(e.label),
        {.background = Qt::transparent, .borderColor = Qt::transparent, .endIcon = icon,
         .height = 40});
    button->setObjectName(text(e.file));
    column->addWidget(button);
  }
  column->addStretch();
  XButton* cancel = XButton::deleteButton([this] { closeMenu(); }, QStringLiteral("Annuler"), {.height = 40});
  cancel->setObjectName(QStringLiteral("cancel"));
  column->addWidget(cancel);
  popover_ = Popover::open(control_, content,
                           {.size = QSize(400, 300), .background = QColor(0xF2, 0xF4, 0xF8)});
}

void ExportDataWidget::closeMenu() {
  // The user may have closed the menu while an export was running. The check keeps backPage from
  // being called when there is no menu left to close.
  if (popover_) Navigator::instance().backPage();
}

QCoro::Task<> ExportDataWidget::runExport(Kind kind) {
  // Every co_await below can outlive the widget. After each one, self must be tested before a
  // member is used or closeMenu is called.
  QPointer<ExportDataWidget> self(this);
  const ExportServices services = services_;  // kept alive while the export runs
  AppLoadingOverlay::instance()->show("");
  // Takes the overlay down on each way out, including the early co_return when the widget is gone.
  // std::exchange clears the flag on the first call, so the destructor does nothing after an
  // explicit dismiss.
  struct OverlayGuard {
    bool shown = true;
    void dismiss() {
      if (std::exchange(shown, false)) AppLoadingOverlay::instance()->dismiss();
    }
    ~OverlayGuard() { dismiss(); }
  } overlay;
  // What the export shows is read here, from the store; the table and the
  // workbook are made on a worker thread from that plain data, so the window
  // answers while a large export is written.
  std::function<output::XlsxTable(const output::SpreadsheetsModule&)> table;
  // Views a string literal held by kExports, so it stays valid across the suspensions.
  std::string_view stem;
  const output::SpreadsheetsModule* sheets = nullptr;
  try {
    for (const Export& e : kExports) {
      if (e.kind == kind) stem = e.file;
    }
    // Obtained inside the try, so an exception raised here ends like a failed read: logged, then a
    // plain error toast.
    sheets = &output::spreadsheets();
    switch (kind) {
      case Kind::finances: {
        // Read from the stored fields: no invoice with its lines is built.
        std::vector<FinanceEntry> entries = co_await services.comptabilite->getFinanceEntries();
        // The time is captured now, so the worker formats with the moment the entries were read,
        // not with the moment it gets to run.
        table = [entries = std::move(entries), now = Clock::now()](const auto& m) {
          return m.financesTable(entries, now);
        };
        break;
      }
      case Kind::equipements: {
        std::vector<Equipement> items = co_await services.equipements->findAllServiceAndEquipement();
        // The rates are worked out here and stored in the closure, so the worker does not consult
        // SessionState.
        table = [items = std::move(items),
                 rates = price::ratesOf(*SessionState::shared()->currentStructure)](const auto& m) {
          return m.produitsServicesTable(items, rates);
        };
        break;
      }
      case Kind::collaborateurs: {
        std::vector<UserAccount> users = co_await services.users->getAllUser();
        table = [users = std::move(users)](const auto& m) { return m.collaborateursTable(users); };
        break;
      }
      case Kind::clients: {
        std::vector<Client> clients = co_await services.clients->findAllClients();
        table = [clients = std::move(clients)](const auto& m) { return m.clientsTable(clients); };
        break;
      }
    }
  } catch (const std::exception& error) {
    logError("export: " + errorText(error));
    // An empty function is the sign of failure tested below. The details go to the log and the
    // toast carries no text, unlike a failed write, whose message is shown.
    table = nullptr;
  }
  if (!self) co_return;
  if (!table) {
    overlay.dismiss();
    closeMenu();
    CustomToast::errorToast();
    co_return;
  }

  // Stays empty on success. It is filled by a missing folder, by the error text the writer hands
  // back, or by an exception from the worker.
  std::string failure;
  QString path;
  if (directory.isEmpty()) {
    failure = "Le dossier d'export n'est pas pret";
  } else {
    QDir().mkpath(directory);
    // The milliseconds keep successive exports apart: "clients_" at 1700000000000 gives
    // "clients_1700000000000.xlsx". A relative folder is resolved against the current directory,
    // so the path logged and opened later is absolute.
    path = QDir(directory).absoluteFilePath(
        text(stem) + QString::number(Clock::now().millisecondsSinceEpoch()) +
        QStringLiteral(".xlsx"));
    // Named, not a temporary of the co_await: GCC 12 would destroy it twice.
    auto write = [table = std::move(table), sheets, file = path.toStdString()]() -> std::string {
      std::string error;
      sheets->writeXlsxTable(file, table(*sheets), &error);
      return error;
    };
    QCoro::Task<std::string> writing = onWorkerThread(std::move(write));
    try {
      failure = co_await std::move(writing);
    } catch (const std::exception& error) {
      failure = errorText(error);
    }
  }
  // Dismissed before the check on self, since the overlay does not belong to this widget and must
  // go even when the widget has.
  overlay.dismiss();
  if (!self) co_return;
  closeMenu();
  if (!failure.empty()) {
    CustomToast::errorToast(QString::fromStdString(failure));
    co_return;
  }
  logLine(path.toStdString());
  // The action copies the path, so "Ouvrir" depends neither on this widget nor on the finished
  // coroutine.
  CustomToast::successToast({.message = QStringLiteral("Fichier sauvegardé dans: ") + shownPath(path),
                             .actionLabel = QStringLiteral("Ouvrir"),
                             .action = [path] { openWrittenFile(path); }});
}

// Registers a factory: each icon passed to it gets its own widget and its own set of services. The
// widget is created without a parent, so the caller has to place it.
void installExportDataWidget() {
  FrameSlots::instance().setExportDataWidget(
      [](QWidget* icon) -> QWidget* { return new ExportDataWidget(icon, ExportServices::make()); });
}

}  // namespace zelvora
