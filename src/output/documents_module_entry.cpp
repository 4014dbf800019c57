// The entry of the documents module (built into libzelvora_documents.so).
#include "core/module_loader.h"
#include "output/code128.h"
#include "output/cups_printer_service.h"
#include "output/documents/a4_documents.h"
#include "output/documents/label_pdf.h"
#include "output/documents_module.h"

namespace zelvora::output {
namespace {

// Forwards each call to the free function of the same name. The `output::` prefix is required:
// inside the class the bare name finds the member first, so ticketPdf(data) would call itself
// without end.
class DocumentsModuleImpl final : public DocumentsModule {
 public:
  std::string ticketPdf(const TicketData& data) const override { return output::ticketPdf(data); }
  std::string labelPdf(const std::string& code, const std::string& author) const override {
    return output::labelPdf(code, author);
  }
  std::string a4Pdf(const A4Theme& theme, const A4Document& document) const override {
    return output::a4Pdf(theme, document);
  }
  std::string facturePdf(const A4Theme& theme, const Facture& facture, const price::Rates& rates,
                         const Image& signature, const DateTime& now) const override {
    return output::facturePdf(theme, facture, rates, signature, now);
  }
  std::string commandePdf(const A4Theme& theme, const Commande& commande, const Image& signature,
                          const DateTime& now) const override {
    return output::commandePdf(theme, commande, signature, now);
  }
  std::string commandeReference(const Commande& commande) const override {
    return output::commandeReference(commande);
  }
  std::string recolourModel(std::string svg, const Rgb& accent) const override {
    // `svg` is already this call's own copy, so it is moved on rather than copied again.
    return output::recolourModel(std::move(svg), accent);
  }
  std::vector<bool> code128Modules(std::string_view data) const override {
    return output::code128Modules(data);
  }
  PrinterService& cupsPrinters() const override {
    // Built on the first call and shared by later ones, even through another DocumentsModuleImpl.
    // The initialisation is thread-safe, and callers get a reference they do not own.
    static CupsPrinterService cups;
    return cups;
  }
};

}  // namespace
}  // namespace zelvora::output

// Stands outside the namespaces, hence the full names. `documents` has to match the name
// documents_module.cpp declares and asks for.
ZELVORA_MODULE_ENTRY(documents, zelvora::output::DocumentsModule, zelvora::output::DocumentsModuleImpl)
