/*
 * Previews a generated PDF over a window, with printing, saving and sharing, and prints an invoice
 * ticket without a preview. The pdfPreview functions that open the dialog give it a file name and
 * a build coroutine; rebuild runs that coroutine, fills document_ and turns the stack from the
 * waiting label to the pages or the error view. Printing, saving and system sharing read document_
 * and do nothing while it is empty. The dialog registers with the Navigator as an overlay, with
 * finish as its way out. printFactureMini works apart from it: it settles on a printer, builds the
 * ticket and sends it.
 */
#include "presentation/core/util/path/pdf_preview.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/log.h"
#include "core/module_loader.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "domain/providers/repository_frame.h"
#include "domain/providers/session_state.h"
#include "platform/urls/url_opener.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/launch_whatsapp.h"
#include "presentation/core/navigator.h"
#include "presentation/core/pdf/template/pdf_template.h"
#include "presentation/core/something_went_wrong.h"
#include "presentation/core/toast_queue.h"
#include "presentation/core/util/path/pdf_pages_view.h"
#include "presentation/core/util/path/printer_picker.h"

namespace zelvora {
namespace {

constexpr int kMaxPageWidth = 800;
constexpr const char* kPrinterKey = "PrinterURL";

// The host's window comes first, then the active one, then the first visible one, for when the
// application is not active. With none of them the result is null and the dialog opens without a
// parent.
QWidget* hostWindow(QWidget* host) {
  if (host) return host->window();
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) return w;
  }
  return nullptr;
}

QToolButton* barButton(QWidget* parent, const QString& text, const QString& name) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  // The name is also the key by which printButton, saveButton and the other accessors find the
  // button, so both places must change together.
  button->setObjectName(name);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

struct PdfPreviewDialog::View {
  std::unique_ptr<PdfPagesView> pages;  // none when the pdf_view module could not be loaded
};

// The caller does not own the dialog: finish schedules its deletion, and a parent window takes it
// along when destroyed.
PdfPreviewDialog* PdfPreviewDialog::open(QWidget* host, PdfPreviewOptions options) {
  return new PdfPreviewDialog(hostWindow(host), std::move(options));
}

PdfPreviewDialog::PdfPreviewDialog(QWidget* window, PdfPreviewOptions options)
    : QWidget(window), options_(std::move(options)), view_(std::make_unique<View>()) {
  setObjectName(QStringLiteral("pdfPreview"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  stack_ = new QStackedWidget(this);
  waiting_ = new QLabel(QStringLiteral("..."), stack_);
  waiting_->setAlignment(Qt::AlignCenter);
  auto* pages = new QWidget(stack_);
  auto* centred = new QHBoxLayout(pages);
  centred->setContentsMargins(0, 0, 0, 0);
  try {
    view_->pages = makePdfPagesView(pages);
    view_->pages->widget()->setMaximumWidth(kMaxPageWidth);
    centred->addWidget(view_->pages->widget());
  } catch (const ModuleUnavailable&) {
    // Logged by the loader; the document shows the error view.
  }
  auto* error = new SomethingWentWrong(stack_);
  error_ = error;
  // The order matters: rebuild shows the pages by index 1. Their container is added even when the
  // module did not load, so the index holds then too.
  stack_->addWidget(waiting_);
  stack_->addWidget(pages);
  stack_->addWidget(error_);
  column->addWidget(stack_, 1);

  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("previewActions"));
  bar->setAutoFillBackground(true);
  // One row on desktops; two on phones, where one would be cut.
  auto* rows = new QVBoxLayout(bar);
  rows->setContentsMargins(12, 6, 12, 6);
  auto* row = new QHBoxLayout();
  // On desktops both names stand for the same layout, so everything lands in one row; the tests
  // against `row` keep it from being added to the column twice.
  auto* second = Platform::isPhone() ? new QHBoxLayout() : row;
  rows->addLayout(row);
  if (second != row) rows->addLayout(second);
  QToolButton* print = barButton(bar, QString::fromStdString(zelvora::tr("Imprimer")), QStringLiteral("print"));
  print->setIcon(AppIcons::glyphIcon(Glyph::print, Qt::black, 18));
  QToolButton* systemShare = barButton(bar, QString::fromStdString(zelvora::tr("Partager")), QStringLiteral("systemShare"));
  QToolButton* save = barButton(bar, QString::fromStdString(zelvora::tr("Enregistrer")), QStringLiteral("save"));
  format_ = new QComboBox(bar);
  format_->setObjectName(QStringLiteral("pageFormat"));
  format_->addItems({QStringLiteral("A4"), QStringLiteral("Letter")});
  orientation_ = barButton(bar, QString::fromStdString(zelvora::tr("Portrait")), QStringLiteral("orientation"));
  orientation_->setCheckable(true);
  row->addWidget(print);
  row->addWidget(systemShare);
  row->addWidget(save);
  if (second != row) row->addStretch(1);
  second->addWidget(format_);
  second->addWidget(orientation_);
  second->addStretch(1);
  // Without a share action the button is not made, and shareButton returns null.
  if (options_.share) {
    QToolButton* share = barButton(bar, QString(), QStringLiteral("share"));
    share->setText(QStringLiteral("\u27A6"));  // a share arrow
    share->setToolTip(QString::fromStdString(zelvora::tr("Partager")));
    second->addWidget(share);
    connect(share, &QToolButton::clicked, this, [this] { options_.share(); });
  }
  QToolButton* closeIcon = barButton(
      bar, Platform::isPhone() ? QString() : QString::fromStdString(zelvora::tr("Fermer")),
      QStringLiteral("close"));
  closeIcon->setIcon(AppIcons::glyphIcon(Glyph::close, Qt::black, 18));
  closeIcon->setToolButtonStyle(Platform::isPhone() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
  second->addWidget(closeIcon);
  column->addWidget(bar);

  // Goes through the Navigator, where the dialog is an overlay, instead of calling finish past it.
  connect(closeIcon, &QToolButton::clicked, this, [] { Navigator::instance().back(); });
  connect(error->closeButton(), &QAbstractButton::clicked, this, [] { Navigator::instance().back(); });
  connect(print, &QToolButton::clicked, this, [this] { startDetached(printDocument(), "PdfPreviewDialog print"); });
  connect(save, &QToolButton::clicked, this, [this] { saveDocument(); });
  connect(systemShare, &QToolButton::clicked, this, [this] { shareBySystem(); });
  // Connected after the formats were added: the first item added becomes the current one and would
  // already start a build.
  connect(format_, &QComboBox::currentIndexChanged, this,
          [this](int) { startDetached(rebuild(), "PdfPreviewDialog rebuild"); });
  connect(orientation_, &QToolButton::toggled, this, [this](bool landscape) {
    orientation_->setText(QString::fromStdString(zelvora::tr(landscape ? "Paysage" : "Portrait")));
    startDetached(rebuild(), "PdfPreviewDialog rebuild");
  });

  // The dialog is a plain child outside any layout of the window, so it has to follow the window's
  // size itself.
  if (window) window->installEventFilter(this);
  place();
  show();
  raise();
  // A toast still showing (a sale's success) stays in sight above: the first tap on "Fermer"
  // closes it.
  if (ToastBar* toast = ToastQueue::instance().current(); toast && toast->parentWidget() == window) {
    toast->raise();
  }
  Navigator::instance().pushOverlay(this, [this] { finish(); });
  // Last, because the coroutine runs at once up to its first suspension and already uses the stack
  // and its views.
  startDetached(rebuild(), "PdfPreviewDialog build");
}

PdfPreviewDialog::~PdfPreviewDialog() {
  // The pages go while the widgets they stand in still exist. The overlay is removed here as well
  // for a dialog destroyed without finish, for example with its window.
  view_->pages.reset();
  Navigator::instance().removeOverlay(this);
}

int PdfPreviewDialog::pageCount() const {
  // During a rebuild the view still holds the earlier pages, but document_ is empty, so the count
  // is 0 until the new document is shown.
  return document_.isEmpty() || !view_->pages ? 0 : view_->pages->pageCount();
}

bool PdfPreviewDialog::showsError() const { return stack_->currentWidget() == error_; }

void PdfPreviewDialog::finish() {
  // A second call does nothing, so closed is emitted once. The deletion is left to the event loop,
  // as the call may come from one of the dialog's own buttons.
  if (done_) return;
  done_ = true;
  Navigator::instance().removeOverlay(this);
  hide();
  emit closed();
  deleteLater();
}

QCoro::Task<> PdfPreviewDialog::rebuild() {
  QPointer<PdfPreviewDialog> self(this);
  // Numbers the builds so that only the latest one may show its result. If builds 2 and 3 overlap,
  // build 2 finds generation_ at 3 when it resumes and drops its document or its failure,
  // whichever of them ends first.
  const int generation = ++generation_;
  ++builds_;
  // Cleared at once, so that printing, saving and sharing cannot use the earlier document while
  // the new one is made.
  document_.clear();
  stack_->setCurrentWidget(waiting_);
  QByteArray bytes;
  bool failed = false;
  try {
    // A coroutine lambda reads its captures from the function object, not from its own frame. This
    // copy lives in the frame of rebuild, so the captures outlast the dialog and its options_ if
    // it is closed during the build.
    auto build = options_.build;
    bytes = co_await build();
  } catch (const std::exception& e) {
    logError(std::string("PdfPreviewDialog ===> document not made: ") + e.what());
    failed = true;
  }
  // `self` has to be tested first, since generation_ is gone with a destroyed dialog.
  if (!self || generation != generation_) co_return;  // closed, or a newer build runs
  // An empty result counts as a failure. documentReady is emitted here too, so it tells that the
  // build has ended, not that a document shows; document_ stays empty in this branch.
  if (failed || bytes.isEmpty() || !view_->pages) {
    stack_->setCurrentWidget(error_);
    emit documentReady();
    co_return;
  }
  document_ = bytes;
  view_->pages->show(document_);
  stack_->setCurrentIndex(1);
  emit documentReady();
}

QCoro::Task<> PdfPreviewDialog::printDocument() {
  QPointer<PdfPreviewDialog> self(this);
  if (document_.isEmpty()) co_return;
  // Copies, because the choice of a printer suspends this coroutine: by then the dialog may be
  // closed or may have cleared document_ for a new build. What follows the choice uses only
  // locals.
  const QByteArray pdf = document_;
  const QString jobName = options_.fileName;
  PrinterService& service = currentPrinterService();
  const std::vector<PrinterInfo> printers = service.printers();
  if (printers.empty()) {
    CustomToast::errorToast(printFailureText(PrintOutcome::noPrinter, QString()));
    co_return;
  }
  const std::optional<PrinterInfo> printer =
      co_await PrinterPicker::current().pick(QString::fromStdString(zelvora::tr("Selectionner une imprimante")), printers);
  // No choice made: ends without a message.
  if (!printer) co_return;
  const PrintOutcome outcome = service.printPdf(*printer, jobName, pdf);
  if (outcome != PrintOutcome::sent) CustomToast::errorToast(printFailureText(outcome, printer->name));
  (void)self;
}

void PdfPreviewDialog::saveDocument() {
  if (document_.isEmpty()) return;
  const QString path = SaveFileChooser::current().choosePath(this, options_.fileName);
  // An empty path means that no file was chosen, which is not an error.
  if (path.isEmpty()) return;
  QFile file(path);
  // A write that takes fewer bytes than the document holds counts as failed, like a file that does
  // not open.
  if (!file.open(QIODevice::WriteOnly) || file.write(document_) != document_.size()) {
    logError("PdfPreviewDialog ===> document not saved");
  }
}

void PdfPreviewDialog::shareBySystem() {
  if (document_.isEmpty()) return;
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/zelvora-share");
  QDir().mkpath(folder);
  const QString path = folder + QLatin1Char('/') + options_.fileName;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(document_) != document_.size()) {
    logError("PdfPreviewDialog ===> document not written for sharing");
    return;
  }
  // Closing flushes what is still buffered, so the application that opens the file finds all of
  // it. The file is left in the folder, since that application may read it after this method has
  // returned; the next share under the same name overwrites it.
  file.close();
  UrlOpener::current().open(QUrl::fromLocalFile(path));
}

void PdfPreviewDialog::place() {
  if (parentWidget()) setGeometry(parentWidget()->rect());
}

void PdfPreviewDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // A child widget does not fill its background by itself, so the window's content would show
  // through around the pages.
  p.fillRect(rect(), QColor(0xF2, 0xF4, 0xF8));
}

bool PdfPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

PdfPreviewDialog* pdfPreviewFacture(Facture facture, std::function<void()> share) {
  PdfPreviewOptions options;
  // Without a reference the name is just "facture_.pdf".
  options.fileName = QStringLiteral("facture_") + QString::fromStdString(facture.reference.value_or("")) +
                     QStringLiteral(".pdf");
  // The invoice is captured by value, so each rebuild works from the same data, whatever the
  // caller does with its own.
  options.build = [facture]() -> QCoro::Task<QByteArray> {
    PdfTemplate document;
    // Awaited here rather than returned as a task, so that `document` lives in this frame until
    // the PDF is made.
    co_return co_await document.buildPdfDevis(facture);
  };
  options.share = std::move(share);
  return PdfPreviewDialog::open(nullptr, std::move(options));
}

PdfPreviewDialog* pdfPreviewCommande(Commande commande, std::function<void()> share) {
  PdfPreviewOptions options;
  options.fileName = QStringLiteral("commande_") +
                     (commande.id ? QString::number(*commande.id) : QString()) + QStringLiteral(".pdf");
  options.build = [commande]() -> QCoro::Task<QByteArray> {
    PdfTemplate document;
    co_return co_await document.buildPdfInvoce(commande);
  };
  options.share = std::move(share);
  return PdfPreviewDialog::open(nullptr, std::move(options));
}

PdfPreviewDialog* pdfPreviewBarCode(std::string code) {
  PdfPreviewOptions options;
  options.fileName = QStringLiteral("barcode_") + QString::fromStdString(code) + QStringLiteral(".pdf");
  options.build = [code]() -> QCoro::Task<QByteArray> {
    PdfTemplate document;
    co_return co_await document.printProduitBarCode(code);
  };
  // No share action is set, so this preview has no share button.
  return PdfPreviewDialog::open(nullptr, std::move(options));
}

std::function<void()> factureShareAction(const Facture& facture) {
  const QString phone =
      facture.client ? QString::fromStdString(facture.client->telephone.value_or("")) : QString();
  // The phone number is fixed when the action is made, empty when the client or the number is
  // absent; the structure's name is read only when the action runs.
  return [phone] {
    const std::string name = SessionState::shared()->currentStructure->name.value_or("");
    launchWhatsapp(phone, QStringLiteral("Ci joint votre facture de ") + QString::fromStdString(name));
  };
}

QString printFailureText(PrintOutcome outcome, const QString& printerName) {
  switch (outcome) {
    case PrintOutcome::sent:
      return {};
    case PrintOutcome::noPrinter:
      return QString::fromStdString(zelvora::tr("Aucune imprimante : le document n'a pas été imprimé"));
    case PrintOutcome::printerStopped:
      return QString::fromStdString(zelvora::tr("L'imprimante est arrêtée : ")) + printerName;
    case PrintOutcome::unreachable:
      return QString::fromStdString(zelvora::tr("Le service d'impression ne répond pas"));
    // Leaves the switch for the general text below, which also serves a value not listed here.
    case PrintOutcome::refused:
      break;
  }
  return QString::fromStdString(zelvora::tr("L'impression a échoué"));
}

// `service` and `picker` are references used after suspensions, so they must outlive the
// coroutine; the shared pointer keeps the preferences alive.
QCoro::Task<bool> printFactureMini(Facture facture, PrinterService& service, PrinterPicker& picker,
                                   std::shared_ptr<QSettings> preferences,
                                   std::optional<double> saleTaxRate) {
  const QString stored = preferences->value(QString::fromLatin1(kPrinterKey)).toString();
  const std::vector<PrinterInfo> printers = service.printers();
  bool listed = false;
  // The fallback is the stored URL, which serves as the name too. It is what gets printed to when
  // the list of printers is empty, or when the picker is left without a choice.
  PrinterInfo chosen{stored, stored, false, true};
  for (const PrinterInfo& printer : printers) {
    // The first printer with the stored URL wins; later ones with the same URL are passed over.
    if (printer.url != stored || listed) continue;
    listed = true;
    chosen = printer;  // the same URL, with its name for the messages
  }
  // A stored printer that is still listed is used without asking. If it is no longer listed, the
  // picker opens; with an empty list there is nothing to choose from and no question is asked.
  if ((stored.isEmpty() || !listed) && !printers.empty()) {
    const std::optional<PrinterInfo> picked =
        co_await picker.pick(QString::fromStdString(zelvora::tr("Selectionner une imprimante")), printers);
    if (picked) {
      // Stored before the ticket is built, so the choice is kept even if the build or the printing
      // fails.
      preferences->setValue(QString::fromLatin1(kPrinterKey), picked->url);
      preferences->sync();
      chosen = *picked;
    }
  }
  // Read before the invoice is moved into the build below.
  const QString jobName = QStringLiteral("facture_") + QString::fromStdString(facture.reference.value_or("")) +
                          QStringLiteral(".pdf");
  QByteArray pdf;
  try {
    PdfTemplate document;
    pdf = co_await document.buildPdfFactureMini(std::move(facture), saleTaxRate);
  } catch (const std::exception& e) {
    logError(std::string("printFactureMini ===> ticket not made: ") + e.what());
    // A ticket that cannot be built is only logged, whereas a failed print also shows a toast.
    co_return false;
  }
  const PrintOutcome outcome = service.printPdf(chosen, jobName, pdf);
  if (outcome == PrintOutcome::sent) co_return true;
  CustomToast::errorToast(printFailureText(outcome, chosen.name));
  co_return false;
}

void pdfPreviewFactureMini(Facture facture, std::optional<double> saleTaxRate) {
  startDetached(
      [](Facture f, std::optional<double> rate) -> QCoro::Task<> {
        co_await printFactureMini(std::move(f), currentPrinterService(), PrinterPicker::current(),
                                  registeredPreferences(), rate);
      }(std::move(facture), saleTaxRate),
      "pdfPreviewFactureMini");
}

QToolButton* PdfPreviewDialog::printButton() const {
  // Searches by the object name given in the constructor.
  return findChild<QToolButton*>(QStringLiteral("print"));
}

QToolButton* PdfPreviewDialog::systemShareButton() const {
  return findChild<QToolButton*>(QStringLiteral("systemShare"));
}

QToolButton* PdfPreviewDialog::saveButton() const {
  return findChild<QToolButton*>(QStringLiteral("save"));
}

QToolButton* PdfPreviewDialog::closeButton() const {
  return findChild<QToolButton*>(QStringLiteral("close"));
}

QToolButton* PdfPreviewDialog::shareButton() const {
  // Null when the options carried no share action.
  return findChild<QToolButton*>(QStringLiteral("share"));
}

}  // namespace zelvora
