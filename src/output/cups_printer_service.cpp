#include "output/cups_printer_service.h"

#include <cups/cups.h>

#include <string>

#include "core/log.h"

namespace zelvora::output {
namespace {

QString uriOf(const cups_dest_t& dest) {
  if (const char* uri = cupsGetOption("printer-uri-supported", dest.num_options, dest.options)) {
    return QString::fromUtf8(uri);
  }
  return QStringLiteral("ipp://localhost/printers/") + QString::fromUtf8(dest.name);
}

// The queue a URL names: a listed printer's, else the part after "/printers/".
std::string queueOf(const QString& url) {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::string queue;
  for (int i = 0; i < count && queue.empty(); ++i) {
    if (uriOf(dests[i]) == url) queue = dests[i].name;
  }
  cupsFreeDests(count, dests);
  if (queue.empty()) {
    const int at = url.indexOf(QStringLiteral("/printers/"));
    if (at >= 0) queue = url.mid(at + 10).section(QLatin1Char('?'), 0, 0).toStdString();
  }
  return queue;
}

}  // namespace

std::vector<PrinterInfo> CupsPrinterService::printers() {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<PrinterInfo> list;
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& dest = dests[i];
    if (dest.instance != nullptr) continue;
    const char* state = cupsGetOption("printer-state", dest.num_options, dest.options);
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
    const bool stopped = state != nullptr && std::string(state) == "5";
    const bool refusing = accepting != nullptr && std::string(accepting) == "false";
    list.push_back(PrinterInfo{uriOf(dest), QString::fromUtf8(dest.name), dest.is_default != 0, !stopped && !refusing});
  }
  cupsFreeDests(count, dests);
  return list;
}

bool CupsPrinterService::printPdf(const PrinterInfo& printer, const QString& jobName, const QByteArray& pdf) {
  const std::string queue = queueOf(printer.url);
  if (queue.empty()) {
    logError("CupsPrinterService ===> no printer queue for the chosen printer");
    return false;
  }
  const std::string title = jobName.toStdString();
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), 0, nullptr);
  if (job <= 0) {
    logError(std::string("CupsPrinterService ===> ") + cupsLastErrorString());
    return false;
  }
  bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) ==
              HTTP_STATUS_CONTINUE;
  sent = sent && cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), static_cast<size_t>(pdf.size())) ==
                     HTTP_STATUS_CONTINUE;
  const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) == IPP_STATUS_OK;
  if (!sent || !finished) {
    logError(std::string("CupsPrinterService ===> ") + cupsLastErrorString());
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
    return false;
  }
  return true;
}

}  // namespace zelvora::output
