#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/models/commande.h"
#include "domain/models/facture.h"
#include "domain/prices/price_rules.h"
#include "output/documents/a4_template.h"
#include "output/documents/ticket_pdf.h"

namespace zelvora {
class PrinterService;
}

namespace zelvora::output {

// The documents, made by the documents module (cairo, pango, librsvg, zint, libcups) that is
// loaded the first time one is needed. Each call does what the function of the same name
// in output/ does.
class DocumentsModule {
 public:
  virtual ~DocumentsModule() = default;
  virtual std::string ticketPdf(const TicketData& data) const = 0;
  virtual std::string labelPdf(const std::string& code, const std::string& author) const = 0;
  virtual std::string a4Pdf(const A4Theme& theme, const A4Document& document) const = 0;
  virtual std::string facturePdf(const A4Theme& theme, const Facture& facture,
                                 const price::Rates& rates, const Image& signature,
                                 const DateTime& now) const = 0;
  virtual std::string commandePdf(const A4Theme& theme, const Commande& commande,
                                  const Image& signature, const DateTime& now) const = 0;
  virtual std::string commandeReference(const Commande& commande) const = 0;
  virtual std::string recolourModel(std::string svg, const Rgb& accent) const = 0;
  virtual std::vector<bool> code128Modules(std::string_view data) const = 0;
  // The printers of the CUPS server (CupsPrinterService), one for the process.
  virtual PrinterService& cupsPrinters() const = 0;
};

// The documents module, loaded on the first call; throws ModuleUnavailable when it cannot be.
const DocumentsModule& documents();

}  // namespace zelvora::output
