#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "platform/printing/printer_service.h"

class QWidget;

namespace zelvora {

// Lets the user choose one of the listed printers; nothing when closed without a choice.
class PrinterPicker {
 public:
  virtual ~PrinterPicker() = default;
  virtual QCoro::Task<std::optional<PrinterInfo>> pick(QString title, std::vector<PrinterInfo> printers) = 0;
  // The picker registered in the service locator, else the dialog.
  static PrinterPicker& current();
};

// The picker of the application: a dialog with the list of printers.
class DialogPrinterPicker : public PrinterPicker {
 public:
  QCoro::Task<std::optional<PrinterInfo>> pick(QString title, std::vector<PrinterInfo> printers) override;
};

// A picker of tests: answers with `choice` (by URL; none when empty) and keeps what it was shown.
class ScriptedPrinterPicker : public PrinterPicker {
 public:
  QCoro::Task<std::optional<PrinterInfo>> pick(QString title, std::vector<PrinterInfo> printers) override;
  QString choice;
  std::vector<QString> titles;
  std::vector<std::vector<PrinterInfo>> shown;
};

// Where the user saves a document: a path, or nothing when cancelled.
class SaveFileChooser {
 public:
  virtual ~SaveFileChooser() = default;
  virtual QString choosePath(QWidget* parent, const QString& suggestedName) = 0;
  // The chooser registered in the service locator, else the file dialog.
  static SaveFileChooser& current();
};

class DialogSaveFileChooser : public SaveFileChooser {
 public:
  QString choosePath(QWidget* parent, const QString& suggestedName) override;
};

// A chooser of tests: answers `path` and keeps the names it was offered.
class ScriptedSaveFileChooser : public SaveFileChooser {
 public:
  QString choosePath(QWidget*, const QString& suggestedName) override {
    offered.push_back(suggestedName);
    return path;
  }
  QString path;
  std::vector<QString> offered;
};

// The printing service registered in the service locator, else the system's (CUPS).
PrinterService& currentPrinterService();

}  // namespace zelvora
