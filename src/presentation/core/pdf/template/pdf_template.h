#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "domain/models/commande.h"
#include "domain/models/facture.h"
#include "domain/models/structure.h"
#include "output/documents/doc_text.h"
#include "output/documents/page_flow.h"

namespace zelvora {

// The application's documents. A template serves one document: make a new
// one for each build. Every document reads the current structure, the
// user's accent colour and the application's assets when it is built.
//
//   QByteArray pdf = co_await PdfTemplate().buildPdfDevis(facture);
//
// A document that cannot be made ends the task with an exception.
class PdfTemplate {
 public:
  // Fetches a picture's bytes (http or https); empty when it cannot.
  using Fetch = std::function<QCoro::Task<QByteArray>(QUrl url)>;

  explicit PdfTemplate(std::optional<DateTime> documentDate = std::nullopt);

  // The 72 x 500 mm sales ticket of an invoice, printed with the rates of
  // printedRates: a sale made on this device is printed with the rates it was
  // priced with, any other with the structure's where they fit its figures;
  // `saleTaxRate`, the rate a sale just made used, stands for the tax rate.
  QCoro::Task<QByteArray> buildPdfFactureMini(Facture facture,
                                              std::optional<double> saleTaxRate = std::nullopt);
  // The 80 x 43 mm Code 128 label of a product code.
  QCoro::Task<QByteArray> printProduitBarCode(std::string code);
  // The A4 quote or invoice.
  QCoro::Task<QByteArray> buildPdfDevis(Facture facture);
  // The A4 purchase order.
  QCoro::Task<QByteArray> buildPdfInvoce(Commande commande);
  // An A4 document of the given body blocks on the structure's pages.
  QCoro::Task<QByteArray> buildPdf(std::string title, std::string reference, DateTime date,
                                   std::vector<output::FlowItem> bodyBlocks);

  const output::Image& storeLogo() const { return storeLogo_; }
  const DateTime& documentDate() const { return documentDate_; }
  const std::string& documentReference() const { return documentReference_; }
  const std::string& documentTitle() const { return documentTitle_; }

  // How pictures are fetched; a stand-in in tests. Null restores the network.
  static void setFetch(Fetch fetch);
  // The drawing of an invoice model from the assets, by its key; empty when none.
  static std::string modelDrawing(const std::string& key);
  static constexpr const char* kDefaultModel = "assets/model_pdf/invoce_model_0.svg";

 private:
  QCoro::Task<> loadStoreLogo();
  QCoro::Task<output::Image> fetchPicture(std::optional<std::string> url);
  // The store's logo, then the structure's management signature.
  QCoro::Task<output::Image> loadLogoAndSignature(Structure structure);

  output::Image storeLogo_;
  DateTime documentDate_;
  std::string documentReference_;
  std::string documentTitle_;
  std::vector<output::FlowItem> bodyBlocks_;
};

// A picture file's bytes decoded (any format Qt reads); empty when they are not one.
output::Image decodePicture(const QByteArray& bytes);

}  // namespace zelvora
