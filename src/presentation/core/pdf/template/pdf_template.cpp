/*
 * Turns invoices, orders, product codes and free body blocks into PDF bytes. The page builds first
 * await the pictures, then gather the current structure, colours and formats and hand them to the
 * documents module, which does the drawing. The logo travels through storeLogo_, so loadStoreLogo
 * must finish before a theme or ticket is put together. A picture that cannot be fetched is logged
 * and left out, or replaced by the default logo, and does not stop the document. The fetch
 * function is shared by all templates.
 */
#include "presentation/core/pdf/template/pdf_template.h"

#include <QFile>
#include <QImage>

#include <memory>
#include <stdexcept>

#include "core/clock.h"
#include "core/log.h"
#include "core/network_module.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/services/devis_facture_services.h"
#include "output/documents/document_rates.h"
#include "output/documents_module.h"
#include "presentation/core/app_identity.h"
#include "presentation/core/date_format.h"
#include "presentation/core/personal_colors.h"
#include "presentation/core/print_price.h"

namespace zelvora {
namespace {

constexpr const char* kDefaultStore = ":/assets/default_store.png";

QByteArray templatePdfBytes(const std::string& bytes) {
  // The explicit size keeps zero bytes inside the PDF, and the constructor makes a deep copy, so
  // the result outlives the string.
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

PdfTemplate::Fetch& fetchSlot() {
  // An empty function here means the network; fetchPicture makes that choice at each call.
  static PdfTemplate::Fetch fetch;
  return fetch;
}

QCoro::Task<QByteArray> networkFetch(QUrl url) {
  // Created at the first fetch and released from its owner on purpose: one session serves all
  // later fetches and is not deleted here.
  static WebSession* session = network().newWebSession({}).release();
  // Made before the co_await: no temporary lives inside the awaited expression (GCC 12).
  QCoro::Task<WebGetResult> fetch =
      session->fetch(WebGet{.url = std::move(url), .timeout = std::chrono::seconds(20)});
  WebGetResult got = co_await std::move(fetch);
  if (!got.ok) {
    // The status stands in when there is no error text: a 404 without one gives "HTTP status 404".
    throw std::runtime_error(got.errorText.isEmpty() ? "HTTP status " + std::to_string(got.status)
                                                     : got.errorText.toStdString());
  }
  // body is a member, not a local variable, so without the move it would be copied.
  co_return std::move(got.body);
}

output::Rgb rgbOf(const PdfColor& color) { return output::Rgb{color.red, color.green, color.blue}; }

// Dereferenced without a check: a current structure must be set before any document is built.
Structure currentStructure() { return *SessionState::shared()->currentStructure; }

output::DocumentFormats formatsFor(const Structure& structure) {
  // The formatters capture their own copy of the code, so they stay valid after the structure is
  // gone.
  const std::optional<std::string> code = structure.currencyCode;
  return output::DocumentFormats{
      [code](double amount) { return printPrice(amount, code); },
      [](const DateTime& date) { return getLocalFormatDateTime1().format(date); },
      [](const DateTime& date) { return getLocalFullFormatDateTime1().format(date); },
      [](double amount) { return printAmount(amount); },
  };
}

std::string appLine() {
  // The same values as the shell's menu controller shows.
  const AppIdentity id = appIdentity();
  return id.appName + " v" + id.version;
}

output::Image assetPicture(const char* path) {
  QFile file(QString::fromLatin1(path));
  // A missing asset gives an empty picture, not an error.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return decodePicture(file.readAll());
}

}  // namespace

output::Image decodePicture(const QByteArray& bytes) {
  // Unreadable bytes give a null image, which stays null through the conversion, so one check
  // afterwards covers both steps. The conversion makes each pixel one 32-bit premultiplied value,
  // as the copy below requires.
  const QImage image = QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  output::Image out;
  out.width = image.width();
  out.height = image.height();
  // Widened before multiplying: 50000 x 50000 pixels is 2.5 billion, more than a 32-bit int holds.
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    // Rows are packed without gaps: at a width of 100, row 2 starts at index 200.
    std::copy(line, line + out.width, out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
  }
  return out;
}

// This date is printed as the ticket's current time, and stands in for the creation date of a
// quote or order that has none.
PdfTemplate::PdfTemplate(std::optional<DateTime> documentDate) : documentDate_(documentDate.value_or(Clock::now())) {}

void PdfTemplate::setFetch(Fetch fetch) { fetchSlot() = std::move(fetch); }

std::string PdfTemplate::modelDrawing(const std::string& key) {
  QFile file(QStringLiteral(":/") + QString::fromStdString(key));
  // An empty key would name the resource root itself, so it is turned away before anything is
  // opened.
  if (key.empty() || !file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

QCoro::Task<output::Image> PdfTemplate::fetchPicture(std::optional<std::string> url) {
  // No address is a normal case and, unlike a failed fetch, is not logged.
  if (!url || url->empty()) co_return output::Image{};
  QByteArray bytes;
  try {
    // The local copy keeps the function and its captures alive while its task is awaited, even if
    // setFetch replaces the shared one meanwhile.
    Fetch fetch = fetchSlot() ? fetchSlot() : Fetch(networkFetch);
    bytes = co_await fetch(QUrl(QString::fromStdString(*url)));
  } catch (const std::exception& e) {
    // The exception ends here: callers see an empty picture and carry on with the document.
    logError(std::string("PdfTemplate ===> picture not fetched: ") + e.what());
    co_return output::Image{};
  }
  output::Image image = decodePicture(bytes);
  if (image.empty()) logError("PdfTemplate ===> picture not fetched: not a picture");
  co_return image;
}

QCoro::Task<> PdfTemplate::loadStoreLogo() {
  // The default goes in first and is replaced only by a picture that was fetched and decoded, so a
  // failure leaves the default in place.
  storeLogo_ = assetPicture(kDefaultStore);
  const Structure structure = currentStructure();
  output::Image fetched = co_await fetchPicture(structure.urlMediaLogo);
  if (!fetched.empty()) storeLogo_ = std::move(fetched);
}

QCoro::Task<QByteArray> PdfTemplate::buildPdfFactureMini(Facture facture,
                                                         std::optional<double> saleTaxRate) {
  co_await loadStoreLogo();
  const Structure structure = currentStructure();
  output::TicketData data;
  data.structure = structure;
  price::Rates current = DevisFactureServices::printingRates(facture);
  // Only the tax rate is overridden; the other rates stay as printingRates gave them.
  if (saleTaxRate) current.tva = saleTaxRate;
  const output::PrintedRates rates = output::printedRates(facture, current);
  data.rates = rates.rates;
  data.severalRates = rates.several;
  data.rateRange = rates.range;
  // Moved only now, because printingRates and printedRates above still read the invoice.
  data.facture = std::move(facture);
  data.logo = storeLogo_;
  data.appLine = appLine();
  data.now = documentDate_;
  data.formats = formatsFor(structure);
  const std::string bytes = output::documents().ticketPdf(data);
  co_return templatePdfBytes(bytes);
}

QCoro::Task<QByteArray> PdfTemplate::printProduitBarCode(std::string code) {
  // No picture is needed, so nothing is awaited. A structure without a name passes an empty one.
  const std::string bytes = output::documents().labelPdf(code, currentStructure().name.value_or(""));
  co_return templatePdfBytes(bytes);
}

namespace {

output::A4Theme themeOf(const Structure& structure, output::Image logo) {
  output::A4Theme theme;
  theme.structure = structure;
  theme.accent = rgbOf(PersonalColors::instance().pdfPrimaryMain());
  theme.cardColor = rgbOf(PersonalColors::instance().pdfBgColorCard());
  // Both an unset and an empty model key fall back to the default model.
  const std::string key = structure.modelFacture && !structure.modelFacture->empty() ? *structure.modelFacture : std::string(PdfTemplate::kDefaultModel);
  std::string drawing = PdfTemplate::modelDrawing(key);
  // A key without a drawing is logged only; the build goes on with an empty model.
  if (drawing.empty()) logError("PdfTemplate ===> no invoice model " + key + ", plain pages");
  // Needs theme.accent, so the colours must be set before this.
  theme.modelSvg = output::documents().recolourModel(std::move(drawing), theme.accent);
  theme.logo = std::move(logo);
  theme.formats = formatsFor(structure);
  return theme;
}

}  // namespace

QCoro::Task<QByteArray> PdfTemplate::buildPdf(std::string title, std::string reference, DateTime date,
                                              std::vector<output::FlowItem> bodyBlocks) {
  // Kept in members so that the accessors report what was built; the date given here replaces the
  // constructor's.
  documentTitle_ = std::move(title);
  documentReference_ = std::move(reference);
  documentDate_ = date;
  bodyBlocks_ = std::move(bodyBlocks);
  co_await loadStoreLogo();
  const Structure structure = currentStructure();
  const std::string bytes = output::documents().a4Pdf(themeOf(structure, storeLogo_),
                                          output::A4Document{documentTitle_, documentReference_, documentDate_, bodyBlocks_});
  co_return templatePdfBytes(bytes);
}

QCoro::Task<output::Image> PdfTemplate::loadLogoAndSignature(Structure structure) {
  // The logo ends up in storeLogo_ and only the signature is returned. The two are fetched one
  // after the other, so slow addresses add up.
  co_await loadStoreLogo();
  co_return co_await fetchPicture(structure.signatureDeLaDirectionPath);
}

QCoro::Task<QByteArray> PdfTemplate::buildPdfDevis(Facture facture) {
  const Structure structure = currentStructure();
  // Awaited before themeOf below reads storeLogo_, which is empty until then on a new template.
  const output::Image signature = co_await loadLogoAndSignature(structure);
  documentTitle_ = "Devis/ Facture";
  documentReference_ = facture.reference.value_or("");
  // The invoice's creation date wins; without one the constructor's date stays.
  documentDate_ = facture.createAt.value_or(documentDate_);
  const price::Rates rates =
      output::documentRates(facture, DevisFactureServices::printingRates(facture));
  const std::string bytes =
      output::documents().facturePdf(themeOf(structure, storeLogo_), facture, rates, signature, documentDate_);
  co_return templatePdfBytes(bytes);
}

QCoro::Task<QByteArray> PdfTemplate::buildPdfInvoce(Commande commande) {
  const Structure structure = currentStructure();
  const output::Image signature = co_await loadLogoAndSignature(structure);
  documentTitle_ = "Commande de produits/equipements";
  // The order's reference is worked out by the documents module, not read from a field as for an
  // invoice.
  documentReference_ = output::documents().commandeReference(commande);
  documentDate_ = commande.createAt.value_or(documentDate_);
  const std::string bytes = output::documents().commandePdf(themeOf(structure, storeLogo_), commande, signature, documentDate_);
  co_return templatePdfBytes(bytes);
}

}  // namespace zelvora
