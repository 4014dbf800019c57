#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "domain/models/commande.h"
#include "domain/models/facture.h"
#include "platform/printing/printer_service.h"

class QComboBox;
class QLabel;
class QSettings;
class QStackedWidget;
class QToolButton;

namespace zelvora {

class PrinterPicker;
class PrinterService;

// The settings of one preview: its file name, its document (made again on
// each change of page format or orientation) and the caller's share action.
struct PdfPreviewOptions {
  QString fileName;
  std::function<QCoro::Task<QByteArray>()> build;
  std::function<void()> share;  // none: no share button
};

// A document shown page under page over the whole window, with its action bar
// at the bottom: print, share by the system, save, page format ("A4",
// "Letter"), orientation, then the caller's share button and "Fermer". The
// close step closes it. A document that cannot be made shows the error view.
class PdfPreviewDialog : public QWidget {
  Q_OBJECT
 public:
  // Opens over `host`'s window (the active window when null).
  static PdfPreviewDialog* open(QWidget* host, PdfPreviewOptions options);
  ~PdfPreviewDialog() override;

  const QString& fileName() const { return options_.fileName; }
  // The last document made; empty while making it or after a failure.
  const QByteArray& document() const { return document_; }
  int pageCount() const;
  bool showsError() const;
  QToolButton* printButton() const;
  QToolButton* systemShareButton() const;
  QToolButton* saveButton() const;
  QComboBox* pageFormat() const { return format_; }
  QToolButton* orientationButton() const { return orientation_; }
  QToolButton* shareButton() const;  // null without a share action
  QToolButton* closeButton() const;
  // How many times the document was asked for.
  int builds() const { return builds_; }

  // Closes it (once).
  void finish();

 signals:
  void documentReady();
  void closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  PdfPreviewDialog(QWidget* window, PdfPreviewOptions options);
  QCoro::Task<> rebuild();
  QCoro::Task<> printDocument();
  void saveDocument();
  void shareBySystem();
  void place();

  PdfPreviewOptions options_;
  struct View;
  std::unique_ptr<View> view_;
  QByteArray document_;
  int builds_ = 0;
  int generation_ = 0;
  bool done_ = false;
  QStackedWidget* stack_ = nullptr;
  QLabel* waiting_ = nullptr;
  QWidget* error_ = nullptr;
  QComboBox* format_ = nullptr;
  QToolButton* orientation_ = nullptr;
};

// The A4 quote or invoice in a preview ("facture_<reference>.pdf").
PdfPreviewDialog* pdfPreviewFacture(Facture facture, std::function<void()> share = {});
// The A4 purchase order in a preview ("commande_<id>.pdf").
PdfPreviewDialog* pdfPreviewCommande(Commande commande, std::function<void()> share = {});
// The 80 x 43 mm label of a product code in a preview ("barcode_<code>.pdf"), without share
// action; the label keeps its own page whatever format is chosen.
PdfPreviewDialog* pdfPreviewBarCode(std::string code);

// The share action of an invoice sent after a sale or a payment: a WhatsApp
// message to the client's phone, "Ci joint votre facture de " and the structure's name.
std::function<void()> factureShareAction(const Facture& facture);

// The user's words for a print that did not go through; empty when it was sent.
QString printFailureText(PrintOutcome outcome, const QString& printerName);

// Prints the 72 mm ticket of an invoice on the remembered printer
// ("PrinterURL"), asking for one first when none is remembered or the
// remembered one is no longer listed (not when the service lists none). A
// job the printing service did not take is told in an error toast; false then.
// `saleTaxRate` is the rate of a sale just made (buildPdfFactureMini).
QCoro::Task<bool> printFactureMini(Facture facture, PrinterService& service, PrinterPicker& picker,
                                   std::shared_ptr<QSettings> preferences,
                                   std::optional<double> saleTaxRate = std::nullopt);
// The same with the application's printing service, picker and preferences,
// started and not waited for.
void pdfPreviewFactureMini(Facture facture, std::optional<double> saleTaxRate = std::nullopt);

}  // namespace zelvora
