/*
 * Lists the print queues CUPS knows and sends PDF documents to one of them. A printer is
 * identified by its URL, so printing first lists the queues again to turn the URL into a queue
 * name and a current state. The job then goes through create, start, write and finish in that
 * order, and a failed request is turned into a PrintOutcome from the last CUPS error. That error
 * is state shared by the CUPS calls, so it must be read before the next request.
 */
#include "output/cups_printer_service.h"

#include <cups/cups.h>

#include <string>

#include "core/log.h"

namespace zelvora::output {
namespace {

// Prefers the address the server reports and otherwise builds a local one from the queue name. The
// listing hands out this text and cupsQueueOf compares against it, so both must get it from here.
QString uriOf(const cups_dest_t& dest) {
  if (const char* uri = cupsGetOption("printer-uri-supported", dest.num_options, dest.options)) {
    return QString::fromUtf8(uri);
  }
  return QStringLiteral("ipp://localhost/printers/") + QString::fromUtf8(dest.name);
}

bool cupsPrinterStopped(const cups_dest_t& dest) {
  const char* state = cupsGetOption("printer-state", dest.num_options, dest.options);
  const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
  // An option the server leaves out comes back as null and does not count against the printer. A
  // queue that refuses jobs counts as stopped, whatever its state.
  return (state != nullptr && std::string(state) == "5") || (accepting != nullptr && std::string(accepting) == "false");
}

struct CupsQueue {
  std::string name;
  bool listed = false;
  bool stopped = false;
  bool reached = true;  // the server answered the listing
};

// The queue a URL names: a listed printer's, else the part after "/printers/".
CupsQueue cupsQueueOf(const QString& url) {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  CupsQueue queue;
  // An empty list can mean a server without printers or no server at all; the error code tells
  // them apart.
  queue.reached = count > 0 || cupsLastError() != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
  for (int i = 0; i < count && queue.name.empty(); ++i) {
    // An instance is a set of saved options for a queue that also appears under its plain name, so
    // instances are passed over.
    if (dests[i].instance == nullptr && uriOf(dests[i]) == url) {
      // The name is copied into a std::string here, because cupsFreeDests releases the original
      // below.
      queue = CupsQueue{dests[i].name, true, cupsPrinterStopped(dests[i]), true};
    }
  }
  cupsFreeDests(count, dests);
  if (queue.name.empty()) {
    const int at = url.indexOf(QStringLiteral("/printers/"));
    // The marker "/printers/" is 10 characters long, so a URL ending in "/printers/office?x=1"
    // gives "office". Such a queue stays marked as not listed, and printing is still tried.
    if (at >= 0) queue.name = url.mid(at + 10).section(QLatin1Char('?'), 0, 0).toStdString();
  }
  return queue;
}

// What a refused request means; a queue the server does not list is none.
PrintOutcome cupsFailure(bool listed) {
  const ipp_status_t status = cupsLastError();
  logError(std::string("CupsPrinterService ===> ") + cupsLastErrorString());
  if (status != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE && !listed) return PrintOutcome::noPrinter;
  switch (status) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
      return PrintOutcome::unreachable;
    case IPP_STATUS_ERROR_NOT_FOUND:
      return PrintOutcome::noPrinter;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return PrintOutcome::printerStopped;
    default:
      return PrintOutcome::refused;
  }
}

}  // namespace

std::vector<PrinterInfo> CupsPrinterService::printers() {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<PrinterInfo> list;
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& dest = dests[i];
    if (dest.instance != nullptr) continue;
    list.push_back(PrinterInfo{uriOf(dest), QString::fromUtf8(dest.name), dest.is_default != 0, !cupsPrinterStopped(dest)});
  }
  cupsFreeDests(count, dests);
  return list;
}

PrintOutcome CupsPrinterService::printPdf(const PrinterInfo& printer, const QString& jobName, const QByteArray& pdf) {
  const CupsQueue queue = cupsQueueOf(printer.url);
  if (!queue.reached) {
    logError("CupsPrinterService ===> the print server does not answer");
    return PrintOutcome::unreachable;
  }
  if (queue.name.empty()) {
    logError("CupsPrinterService ===> no printer queue for the chosen printer");
    return PrintOutcome::noPrinter;
  }
  if (queue.stopped) {
    logError("CupsPrinterService ===> the printer is stopped or refuses jobs: " + queue.name);
    return PrintOutcome::printerStopped;
  }
  const std::string title = jobName.toStdString();
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.name.c_str(), title.c_str(), 0, nullptr);
  // No job exists yet, so there is nothing to cancel.
  if (job <= 0) return cupsFailure(queue.listed);
  // HTTP_STATUS_CONTINUE means the server is ready for the data. The final 1 marks this document
  // as the last of the job.
  bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, queue.name.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) ==
              HTTP_STATUS_CONTINUE;
  sent = sent && cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), static_cast<size_t>(pdf.size())) ==
                     HTTP_STATUS_CONTINUE;
  // The server's answer to the whole document arrives here, so bytes written without error are not
  // yet a success.
  const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.name.c_str()) == IPP_STATUS_OK;
  if (!sent || !finished) {
    // The outcome is worked out before the cancel, whose own request would overwrite the last
    // error. The cancel then keeps a half-sent job from staying in the queue.
    const PrintOutcome outcome = cupsFailure(queue.listed);
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.name.c_str(), job, 0);
    return outcome;
  }
  return PrintOutcome::sent;
}

}  // namespace zelvora::output
