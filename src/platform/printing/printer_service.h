#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace zelvora {

// A printer as the system's printing service lists it.
struct PrinterInfo {
  QString url;
  QString name;
  bool isDefault = false;
  bool available = true;
  bool operator==(const PrinterInfo&) const = default;
};

// How a print request ended.
enum class PrintOutcome {
  sent,             // the service took the job
  noPrinter,        // no printer chosen, or the service has no queue of that name
  printerStopped,   // the printer is stopped or refuses jobs
  unreachable,      // the printing service does not answer
  refused,          // the service answered with another error
};

// The system's printers: the list, and a PDF printed directly on one of them.
class PrinterService {
 public:
  virtual ~PrinterService() = default;
  // Empty when the service cannot be reached.
  virtual std::vector<PrinterInfo> printers() = 0;
  // Sends the PDF to the printer under the job name. The job's own outcome
  // (once the service took it) is not waited for.
  virtual PrintOutcome printPdf(const PrinterInfo& printer, const QString& jobName, const QByteArray& pdf) = 0;
};

}  // namespace zelvora
