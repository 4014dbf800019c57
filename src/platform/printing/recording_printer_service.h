#pragma once

#include <utility>

#include "platform/printing/printer_service.h"

namespace zelvora {

// A printing service of tests: lists the printers it is given and keeps each
// job it is sent.
class RecordingPrinterService : public PrinterService {
 public:
  struct Job {
    PrinterInfo printer;
    QString jobName;
    QByteArray pdf;
  };

  explicit RecordingPrinterService(std::vector<PrinterInfo> printers = {}) : printers_(std::move(printers)) {}

  std::vector<PrinterInfo> printers() override { return printers_; }
  PrintOutcome printPdf(const PrinterInfo& printer, const QString& jobName, const QByteArray& pdf) override {
    jobs.push_back(Job{printer, jobName, pdf});
    return outcome;
  }

  void setPrinters(std::vector<PrinterInfo> printers) { printers_ = std::move(printers); }

  std::vector<Job> jobs;
  PrintOutcome outcome = PrintOutcome::sent;

 private:
  std::vector<PrinterInfo> printers_;
};

}  // namespace zelvora
