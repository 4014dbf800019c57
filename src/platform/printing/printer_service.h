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

// The system's printers: the list, and a PDF printed directly on one of them.
class PrinterService {
 public:
  virtual ~PrinterService() = default;
  // Empty when the service cannot be reached.
  virtual std::vector<PrinterInfo> printers() = 0;
  // Sends the PDF to the printer under the job name; false when the service
  // refused it or could not be reached. The job's own outcome is not waited for.
  virtual bool printPdf(const PrinterInfo& printer, const QString& jobName, const QByteArray& pdf) = 0;
};

}  // namespace zelvora
