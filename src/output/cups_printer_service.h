#pragma once

#include "platform/printing/printer_service.h"

namespace zelvora::output {

// The printers of the CUPS server that libcups reaches (CUPS_SERVER, the
// client configuration, else the local scheduler). A printer's URL is its
// "printer-uri-supported"; a job goes to the queue of that URL, or, for a URL
// the server does not list, to the queue named after "/printers/" in it. A
// listed printer that is stopped or refuses jobs is not sent the job.
class CupsPrinterService : public PrinterService {
 public:
  std::vector<PrinterInfo> printers() override;
  PrintOutcome printPdf(const PrinterInfo& printer, const QString& jobName, const QByteArray& pdf) override;
};

}  // namespace zelvora::output
