/*
 * Answers which printer to use, where to save a file and which printing service to call. Each of
 * the three lookup functions asks the service locator first and falls back to a built-in
 * implementation, so a registered object replaces the dialogs. The dialog picker is a coroutine:
 * it opens its dialog, suspends on a shared wait that the dialog's signals complete, then turns
 * the chosen row into a printer. The scripted picker answers at once from a preset URL.
 */
#include "presentation/core/util/path/printer_picker.h"

#include "core/one_shot_wait.h"

#include <QApplication>
#include <QCoroSignal>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

#include "core/service_locator.h"
#include "platform/files/dialog_file_picker.h"
#include "output/documents_module.h"

namespace zelvora {

PrinterPicker& PrinterPicker::current() {
  if (auto registered = ServiceLocator::instance().find<PrinterPicker>()) return *registered;
  // Built on the first call that finds nothing registered, then reused; the locator is still asked
  // first on each call.
  static DialogPrinterPicker dialog;
  return dialog;
}

SaveFileChooser& SaveFileChooser::current() {
  if (auto registered = ServiceLocator::instance().find<SaveFileChooser>()) return *registered;
  static DialogSaveFileChooser dialog;
  return dialog;
}

PrinterService& currentPrinterService() {
  if (auto registered = ServiceLocator::instance().find<PrinterService>()) return *registered;
  return output::documents().cupsPrinters();
}

namespace {

// The row the chooser was accepted with, kept when it closes; the waiting
// step resumes from the event loop once the dialog has finished.
using PrinterChoiceWait = OneShotWait<int>;

}  // namespace

QCoro::Task<std::optional<PrinterInfo>> DialogPrinterPicker::pick(QString title, std::vector<PrinterInfo> printers) {
  // The choice is read when the dialog is accepted: the dialog is deleted after it closed.
  auto* dialog = new QDialog(QApplication::activeWindow());
  dialog->setObjectName(QStringLiteral("printerPicker"));
  dialog->setWindowTitle(title);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(new QLabel(title, dialog));
  auto* list = new QListWidget(dialog);
  list->setObjectName(QStringLiteral("printers"));
  // Rows follow the order of `printers`, which lets the row number serve as the index below.
  for (const PrinterInfo& printer : printers) {
    auto* item = new QListWidgetItem(printer.name + (printer.isDefault ? QStringLiteral(" *") : QString()), list);
    item->setToolTip(printer.url);
    // Grey is a hint only: an unavailable printer can still be selected and returned.
    if (!printer.available) item->setForeground(Qt::gray);
  }
  if (!printers.empty()) list->setCurrentRow(0);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, dialog, &QDialog::accept);
  layout->addWidget(buttons);

  auto wait = std::make_shared<PrinterChoiceWait>();
  // With an empty list the current row is -1, so accepting stores no value and counts as no
  // choice.
  QObject::connect(dialog, &QDialog::accepted, dialog, [wait, list] {
    if (list->currentRow() >= 0) wait->value = list->currentRow();
  });
  // The dialog is still emitting its own signal here, hence the deferred deletion.
  QObject::connect(dialog, &QDialog::finished, dialog, [wait, dialog] {
    wait->finish();
    dialog->deleteLater();
  });
  // Its window closed under it: nothing chosen.
  QObject::connect(dialog, &QObject::destroyed, [wait] { wait->finish(); });
  // Returns at once, unlike exec(), so the coroutine suspends without a nested event loop.
  dialog->open();
  // Named, not a temporary of the co_await expression (GCC 12 destroys those twice).
  OneShotAwaiter<int> awaiter{wait};
  const std::optional<int> row = co_await awaiter;
  if (!row || static_cast<std::size_t>(*row) >= printers.size()) co_return std::nullopt;
  co_return printers[static_cast<std::size_t>(*row)];
}

QCoro::Task<std::optional<PrinterInfo>> ScriptedPrinterPicker::pick(QString title, std::vector<PrinterInfo> printers) {
  titles.push_back(title);
  shown.push_back(printers);
  // The first match wins; an empty `choice` matches nothing, even a printer whose URL is empty.
  for (const PrinterInfo& printer : printers) {
    if (!choice.isEmpty() && printer.url == choice) co_return printer;
  }
  co_return std::nullopt;
}

QString DialogSaveFileChooser::choosePath(QWidget* parent, const QString& suggestedName) {
  const QString folder = dialogStartFolder(QStandardPaths::DocumentsLocation);
  // Blocks until the user answers; a cancelled dialog gives an empty string.
  return QFileDialog::getSaveFileName(parent, QString(), folder + QLatin1Char('/') + suggestedName,
                                      QStringLiteral("PDF (*.pdf)"));
}

}  // namespace zelvora
