#include "presentation/core/util/path/printer_picker.h"

#include <QApplication>
#include <QCoroSignal>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "core/service_locator.h"
#include "output/documents_module.h"

namespace zelvora {

PrinterPicker& PrinterPicker::current() {
  if (auto registered = ServiceLocator::instance().find<PrinterPicker>()) return *registered;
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

QCoro::Task<std::optional<PrinterInfo>> DialogPrinterPicker::pick(QString title, std::vector<PrinterInfo> printers) {
  QPointer<QDialog> dialog = new QDialog(QApplication::activeWindow());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(title);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(new QLabel(title, dialog));
  auto* list = new QListWidget(dialog);
  for (const PrinterInfo& printer : printers) {
    auto* item = new QListWidgetItem(printer.name + (printer.isDefault ? QStringLiteral(" *") : QString()), list);
    item->setToolTip(printer.url);
    if (!printer.available) item->setForeground(Qt::gray);
  }
  if (!printers.empty()) list->setCurrentRow(0);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, dialog, &QDialog::accept);
  layout->addWidget(buttons);
  dialog->open();
  const int result = co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog || result != QDialog::Accepted) co_return std::nullopt;
  const int row = list->currentRow();
  if (row < 0 || static_cast<std::size_t>(row) >= printers.size()) co_return std::nullopt;
  co_return printers[static_cast<std::size_t>(row)];
}

QCoro::Task<std::optional<PrinterInfo>> ScriptedPrinterPicker::pick(QString title, std::vector<PrinterInfo> printers) {
  titles.push_back(title);
  shown.push_back(printers);
  for (const PrinterInfo& printer : printers) {
    if (!choice.isEmpty() && printer.url == choice) co_return printer;
  }
  co_return std::nullopt;
}

QString DialogSaveFileChooser::choosePath(QWidget* parent, const QString& suggestedName) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileDialog::getSaveFileName(parent, QString(), folder + QLatin1Char('/') + suggestedName,
                                      QStringLiteral("PDF (*.pdf)"));
}

}  // namespace zelvora
