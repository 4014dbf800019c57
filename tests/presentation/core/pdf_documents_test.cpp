// The documents as the screens make them (current structure, assets, fetched
// pictures), the ticket's direct printing with the remembered printer, and
// the preview dialogs.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>
#include <QUrlQuery>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <cups/cups.h>
#include <fmt/format.h>
#include <unistd.h>

#include "domain/prices/price_rules.h"
#include "domain/providers/session_state.h"
#include "platform/printing/recording_printer_service.h"
#include "output/cups_printer_service.h"
#include "presentation/core/components/facture_card.h"
#include "presentation/core/pdf/template/pdf_template.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/something_went_wrong.h"
#include "presentation/core/toast_bar.h"
#include "presentation/core/toast_queue.h"
#include "presentation/core/util/path/pdf_preview.h"
#include "presentation/core/util/path/printer_picker.h"
#include "core/translation_store.h"
#include "support/png_bytes.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/geometry_checks.h"
#include "support/widget_test.h"
#include "support/run_program.h"

namespace zelvora {
namespace {

using test::runTask;

QString pdfText(const QByteArray& pdf) { return test::runProgram("pdftotext", {"-layout", "-", "-"}, pdf); }
QString pdfInfo(const QByteArray& pdf) { return test::runProgram("pdfinfo", {"-"}, pdf); }

QByteArray pngOf(int width, int height, QColor color) { return test::pngOf(QSize(width, height), color); }

std::shared_ptr<EquipementEmbedded> line(std::string name, double prix, std::int64_t qty, std::optional<double> margin) {
  auto item = std::make_shared<EquipementEmbedded>();
  item->name = std::move(name);
  item->prix = prix;
  item->qteSelectionne = qty;
  item->margeProduit = margin;
  item->equipementType = EquipementType::PRODUIT;
  return item;
}

class PdfDocumentsTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    saved = *SessionState::shared()->currentStructure;
    Structure s;
    s.id = 1;
    s.name = "Élan & Fils";
    s.tva = 10.0;
    s.margeProduit = 20.0;
    s.currencyCode = "XAF";
    SessionState::shared()->updateSessionStructureInfo(s);
    PdfTemplate::setFetch([this](QUrl url) -> QCoro::Task<QByteArray> {
      fetched.push_back(url.toString());
      const auto found = pictures.find(url.toString());
      if (found == pictures.end()) throw std::runtime_error("not found");
      QByteArray bytes = found->second;  // a copy: the stored picture serves every build
      co_return bytes;
    });
  }
  void TearDown() override {
    PdfTemplate::setFetch(nullptr);
    SessionState::shared()->updateSessionStructureInfo(saved);
    ServiceLocator::instance().remove<PrinterService>();
    ServiceLocator::instance().remove<PrinterPicker>();
    ServiceLocator::instance().remove<SaveFileChooser>();
    WidgetTest::TearDown();
  }
  Structure& structure() { return *SessionState::shared()->currentStructure; }

  Structure saved;
  std::map<QString, QByteArray> pictures;
  std::vector<QString> fetched;
};

// An invoice priced at 18 % with the lines' margins kept, read after the
// structure's rate became 10 %.
Facture soldAt18() {
  Facture f;
  f.reference = "AB12";
  f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  f.equipements->push_back(line("Perceuse", 1000, 2, 25.0));
  const price::Line l = price::lineOf(*f.equipements->front());
  const price::Rates atSale{20.0, 18.0, 0.0};
  f.montantTotal = price::lineTotalWithTax(l, atSale);   // 2950
  f.montantTotalHt = price::lineTotalBeforeTax(l, atSale);  // 2500
  f.remise = 0.0;
  return f;
}

TEST_F(PdfDocumentsTest, TicketPrintsTheSaleRateAndTheDefaultPictureStandsInForALostLogo) {
  structure().urlMediaLogo = "http://127.0.0.1:9/gone.png";
  PdfTemplate document;
  const QByteArray pdf = runTask(document.buildPdfFactureMini(soldAt18()));
  EXPECT_EQ(fetched, std::vector<QString>{"http://127.0.0.1:9/gone.png"});
  EXPECT_FALSE(document.storeLogo().empty()) << "the built-in store picture";
  const QString text = pdfText(pdf);
  // 1000 x 1.25 x 1.18 = 1475 each, as at the sale; not 1375 at today's rate.
  for (const char* part : {"1475.00", "2950.00", "Tax:", "18.0 %", "2950.00 XAF"}) {
    EXPECT_TRUE(text.contains(part)) << part << "\n" << text.toStdString();
  }
  EXPECT_TRUE(pdfInfo(pdf).contains(QRegularExpression(R"(Author:\s+Élan & Fils\n)")));

  // Lines that keep their margins tell the rate without the total before
  // tax; without any stored total nothing tells it, and today's rate prices
  // the lines and is printed.
  Facture plain = soldAt18();
  plain.montantTotalHt.reset();
  EXPECT_TRUE(pdfText(runTask(PdfTemplate().buildPdfFactureMini(plain))).contains("18.0 %"));
  plain.montantTotal.reset();
  const QString untold = pdfText(runTask(PdfTemplate().buildPdfFactureMini(plain)));
  EXPECT_TRUE(untold.contains(QRegularExpression(R"(Tax:\s+10\.0 %)"))) << untold.toStdString();
  EXPECT_TRUE(untold.contains("1375.00")) << untold.toStdString();
  // The ticket of a sale just made prints the rate the sale used.
  EXPECT_TRUE(pdfText(runTask(PdfTemplate().buildPdfFactureMini(plain, 19.25))).contains("19.25 %"));
}

// Reprints, at the sale's rate and after the structure's rate changed, of
// invoices this device did not sell (no rates kept for them): the ticket, the
// A4 invoice and the card print the lines of the rate the figures tell, with
// the fewest decimals that give the totals back, the structure's where it
// does; the ticket states the rates that fit where several do.
TEST_F(PdfDocumentsTest, ReprintsPrintTheLinesOfTheRateTheFiguresTell) {
  struct Case {
    const char* what;
    double soldAt;
    double now;  // the structure's rate at the reprint
    std::vector<std::pair<double, std::int64_t>> articles;  // price, units (margin 0)
    const char* rate;
    std::vector<const char*> lines;   // the line totals printed
    std::vector<const char*> absent;  // lines priced otherwise
  };
  const std::vector<Case> cases{
      // 15.25 % gives the total back too (unrounded), but prices the second line 64.30.
      {"three decimals", 15.251, 15.251, {{25.66, 3}, {27.90, 2}}, "15.251 %", {"88.71", "64.32", "153.03"}, {"64.30"}},
      // Every rate from 18.5 % to 19.49 % gives 1.19 back.
      {"small items", 19.25, 19.25, {{1.00, 1}}, "19.25 %", {"1.19"}, {}},
      {"small items, rate lowered", 19.25, 18.0, {{1.00, 1}}, "18.5 - 19.49 %", {"1.19"}, {}},
      // 1422.85 + 104.86 + 24.21 = 1551.92 at 15.251 %, and 15.25 % unrounded gives 1422.84 +
      // 104.88 + 24.20: nothing tells the sale's rate, and the one with fewer decimals prints
      // (a sale made on this device prints its own, SoldInvoiceTest).
      {"three decimals, rate raised", 15.251, 19.25, {{1234.57, 1}, {13, 7}, {7, 3}}, "15.25 %",
       {"1422.84", "104.88", "24.20", "1551.92"}, {"1422.85", "104.86", "24.21"}},
      {"three decimals, rate now the rounded one", 15.251, 15.25, {{1234.57, 1}, {13, 7}, {7, 3}},
       "15.25 %", {"1422.84", "104.88", "24.20"}, {"1422.85", "104.86", "24.21"}},
      {"three decimals, rate lowered", 15.251, 18.0, {{25.66, 3}, {27.90, 2}}, "15.25 %",
       {"88.72", "64.31", "153.03"}, {"88.71", "64.32"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    structure().tva = c.soldAt;
    Facture f;
    f.reference = "R1";
    f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
    for (const auto& [prix, units] : c.articles) f.equipements->push_back(line("Article", prix, units, 0.0));
    std::vector<price::Line> lines;
    for (const auto& item : *f.equipements) lines.push_back(price::lineOf(*item));
    const price::Totals totals = price::totalsOf(lines, price::ratesOf(structure()));
    f.montantTotal = totals.withTax;
    f.montantTotalHt = totals.beforeTax;
    f.remise = 0.0;
    structure().tva = c.now;
    const QString ticket = pdfText(runTask(PdfTemplate().buildPdfFactureMini(f)));
    EXPECT_TRUE(ticket.contains(QRegularExpression(QStringLiteral(R"(Tax:\s+)") +
                                                   QRegularExpression::escape(c.rate))))
        << ticket.toStdString();
    const QString a4 = pdfText(runTask(PdfTemplate().buildPdfDevis(f)));
    std::vector<std::string> card;
    for (const FactureCard::LineTexts& row : FactureCard::lineTexts(f)) card.push_back(row[4].toStdString());
    for (const char* amount : c.lines) {
      EXPECT_TRUE(ticket.contains(amount)) << amount << "\n" << ticket.toStdString();
      EXPECT_TRUE(a4.contains(amount)) << amount << "\n" << a4.toStdString();
    }
    ASSERT_EQ(card.size(), c.articles.size());
    for (std::size_t i = 0; i < card.size(); ++i) EXPECT_EQ(card[i], c.lines[i]) << i;
    for (const char* amount : c.absent) {
      EXPECT_FALSE(ticket.contains(amount) || a4.contains(amount)) << amount << "\n" << ticket.toStdString();
    }
  }
}

TEST_F(PdfDocumentsTest, InvoiceUsesTheFetchedLogoAndSignatureAndFallsBackOnAMissingModel) {
  structure().urlMediaLogo = "http://127.0.0.1:9/logo.png";
  structure().signatureDeLaDirectionPath = "http://127.0.0.1:9/sign.png";
  pictures["http://127.0.0.1:9/logo.png"] = pngOf(40, 30, Qt::red);
  pictures["http://127.0.0.1:9/sign.png"] = pngOf(120, 40, Qt::blue);
  Facture f = soldAt18();
  f.createAt.reset();
  const DateTime now = DateTime::local(2025, 3, 4, 9, 15);
  PdfTemplate document(now);
  const QByteArray pdf = runTask(document.buildPdfDevis(f));
  EXPECT_EQ(document.storeLogo().width, 40);
  EXPECT_EQ(document.storeLogo().height, 30);
  EXPECT_EQ(document.documentReference(), "AB12");
  EXPECT_EQ(document.documentTitle(), "Devis/ Facture");
  EXPECT_EQ(document.documentDate(), now) << "an invoice without a date is dated when it is built";
  const QString text = pdfText(pdf);
  EXPECT_TRUE(text.contains("La direction:")) << text.toStdString();
  EXPECT_TRUE(text.contains("Ref: AB12"));

  // No signature address: no signature; a model that names no drawing: a plain page.
  structure().signatureDeLaDirectionPath.reset();
  structure().modelFacture = "assets/model_pdf/missing.svg";
  const QString plain = pdfText(runTask(PdfTemplate().buildPdfDevis(f)));
  EXPECT_FALSE(plain.contains("La direction:"));
  EXPECT_TRUE(plain.contains("Devis/ Facture"));
}

TEST_F(PdfDocumentsTest, TheDefaultModelIsAnAssetWithColoursToReplace) {
  const std::string drawing = PdfTemplate::modelDrawing(PdfTemplate::kDefaultModel);
  ASSERT_FALSE(drawing.empty());
  EXPECT_NE(drawing.find("#FF7171"), std::string::npos);
  EXPECT_TRUE(PdfTemplate::modelDrawing("assets/model_pdf/none.svg").empty());
}

TEST_F(PdfDocumentsTest, OrderDocumentCarriesItsReference) {
  Commande order;
  order.id = 4521;
  const QByteArray pdf = runTask(PdfTemplate().buildPdfInvoce(order));
  EXPECT_TRUE(pdfInfo(pdf).contains(QRegularExpression(R"(Title:\s+Commande de produits/equipements_CMD_4521\n)")));
}

// A date on a document names the day with one dot ("mar. 15 décembre 2026").
TEST_F(PdfDocumentsTest, DocumentDatesHaveOneDotAfterTheDay) {
  Facture f = soldAt18();
  f.createAt = DateTime::local(2026, 12, 15, 9, 30);
  const QString text = pdfText(runTask(PdfTemplate().buildPdfFactureMini(f)));
  EXPECT_TRUE(text.contains(QString::fromUtf8("mar. 15 décembre 2026"))) << text.toStdString();
  EXPECT_FALSE(text.contains("mar..")) << text.toStdString();
}

// Printing the ticket on the remembered printer, or on the one picked.
TEST_F(PdfDocumentsTest, TicketGoesToTheRememberedOrPickedPrinter) {
  const PrinterInfo a{"ipp://127.0.0.1/printers/a", "a", true, true};
  const PrinterInfo b{"ipp://127.0.0.1/printers/b", "b", false, true};
  struct Case {
    const char* name;
    QString stored;
    QString choice;
    bool asks;
    QString printedTo;
    QString storedAfter;
  };
  const std::vector<Case> cases{
      {"nothing stored, one picked", "", b.url, true, b.url, b.url},
      {"a listed printer is stored", a.url, b.url, false, a.url, a.url},
      {"the stored printer was removed, one picked", "ipp://127.0.0.1/printers/old", a.url, true, a.url, a.url},
      {"removed, picker closed", "ipp://127.0.0.1/printers/old", "", true, "ipp://127.0.0.1/printers/old",
       "ipp://127.0.0.1/printers/old"},
      {"nothing stored, picker closed", "", "", true, "", ""},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    auto prefs = std::make_shared<QSettings>(QString::fromStdString((dir.path() / "p.ini").string()), QSettings::IniFormat);
    if (!c.stored.isEmpty()) prefs->setValue("PrinterURL", c.stored);
    RecordingPrinterService service({a, b});
    ScriptedPrinterPicker picker;
    picker.choice = c.choice;
    EXPECT_TRUE(runTask(printFactureMini(soldAt18(), service, picker, prefs))) << c.name;
    EXPECT_EQ(picker.titles.size(), c.asks ? 1u : 0u) << c.name;
    if (c.asks) {
      EXPECT_EQ(picker.titles.front(), "Selectionner une imprimante");
      EXPECT_EQ(picker.shown.front(), (std::vector<PrinterInfo>{a, b}));
    }
    ASSERT_EQ(service.jobs.size(), 1u) << c.name;
    EXPECT_EQ(service.jobs[0].printer.url, c.printedTo) << c.name;
    EXPECT_EQ(service.jobs[0].jobName, "facture_AB12.pdf");
    EXPECT_TRUE(pdfInfo(service.jobs[0].pdf).contains(QRegularExpression(R"(Title:\s+facture_AB12\n)"))) << c.name;
    EXPECT_EQ(prefs->value("PrinterURL").toString(), c.storedAfter) << c.name;
  }
}

PdfPreviewDialog* ready(PdfPreviewDialog* dialog) {
  if (dialog->document().isEmpty() && !dialog->showsError()) {
    QSignalSpy spy(dialog, &PdfPreviewDialog::documentReady);
    EXPECT_TRUE(spy.wait(20'000));
  }
  return dialog;
}

TEST_F(PdfDocumentsTest, InvoicePreviewSharesSavesAndCloses) {
  int shared = 0;
  Facture f = soldAt18();
  PdfPreviewDialog* dialog = ready(pdfPreviewFacture(f, [&] { ++shared; }));
  EXPECT_EQ(dialog->fileName(), "facture_AB12.pdf");
  EXPECT_EQ(dialog->pageCount(), 1);
  EXPECT_EQ(dialog->geometry(), window->rect()) << "fills the window";
  ASSERT_NE(dialog->shareButton(), nullptr);
  dialog->shareButton()->click();
  dialog->shareButton()->click();
  EXPECT_EQ(shared, 2);
  EXPECT_EQ(dialog->closeButton()->text().toStdString(), tr("Fermer"));

  test::TempDir dir;
  auto chooser = std::make_shared<ScriptedSaveFileChooser>();
  chooser->path = QString::fromStdString((dir.path() / "kept.pdf").string());
  ServiceLocator::instance().put<SaveFileChooser>(chooser);
  dialog->saveButton()->click();
  EXPECT_EQ(chooser->offered, std::vector<QString>{"facture_AB12.pdf"});
  QFile kept(chooser->path);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), dialog->document());

  // A toast still showing (the sale's success) is closed first; the next tap closes the dialog.
  QSignalSpy closed(dialog, &PdfPreviewDialog::closed);
  CustomToast::successToast();
  ASSERT_NE(ToastQueue::instance().current(), nullptr);
  dialog->closeButton()->click();
  test::settle();
  EXPECT_EQ(ToastQueue::instance().current(), nullptr);
  EXPECT_EQ(closed.count(), 0);
  dialog->closeButton()->click();
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(Navigator::instance().overlayCount(), 0u);
}

// A sale's success toast comes just before its preview: it stays in sight above the preview, the
// first tap on "Fermer" closes it, the second the preview, and the next tap reaches the page.
TEST_F(PdfDocumentsTest, EachTapAroundThePreviewLandsWhereItIsMade) {
  auto* below = place(new QPushButton("Dessous"), QSize(200, 40));
  below->move(400, 300);
  int clicks = 0;
  QObject::connect(below, &QPushButton::clicked, [&] { ++clicks; });
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

  CustomToast::successToast();
  PdfPreviewDialog* dialog = ready(pdfPreviewFacture(soldAt18()));
  ToastBar* toast = ToastQueue::instance().current();
  ASSERT_NE(toast, nullptr);
  QWidget* onTop = window->childAt(toast->geometry().center());
  EXPECT_TRUE(onTop == toast || toast->isAncestorOf(onTop)) << "the toast is hidden by the preview";

  QSignalSpy closed(dialog, &PdfPreviewDialog::closed);
  test::clickInWindow(dialog->closeButton());
  EXPECT_EQ(ToastQueue::instance().current(), nullptr);
  EXPECT_EQ(closed.count(), 0);
  test::clickInWindow(dialog->closeButton());
  EXPECT_EQ(closed.count(), 1);
  test::clickInWindow(below);
  EXPECT_EQ(clicks, 1);
}

// The preview over the smallest desktop window and on a phone, to be looked
// at: the invoice's one page and the preview's controls show whole.
TEST_F(PdfDocumentsTest, PreviewScreenshots) {
  for (const bool phone : {false, true}) {
    Platform::setKind(phone ? PlatformKind::phone : PlatformKind::desktop);
    window->resize(phone ? QSize(390, 780) : QSize(851, 650));
    PdfPreviewDialog* dialog = ready(pdfPreviewFacture(soldAt18(), [] {}));
    test::spinEventLoop(std::chrono::milliseconds(300));
    QDir().mkpath(ZELVORA_SCREENSHOT_DIR);
    const QString path = QString(ZELVORA_SCREENSHOT_DIR) + (phone ? "/documents_preview_phone.png" : "/documents_preview_desktop.png");
    EXPECT_TRUE(dialog->grab().save(path)) << path.toStdString();
    EXPECT_FALSE(dialog->showsError());
    EXPECT_EQ(dialog->pageCount(), 1);
    EXPECT_EQ(dialog->geometry(), window->rect());
    EXPECT_TRUE(dialog->closeButton()->isVisible());
    EXPECT_EQ(test::joined(test::cutControls(dialog)), "") << path.toStdString();
    dialog->finish();
    test::settle();
  }
}

TEST_F(PdfDocumentsTest, LabelPreviewKeepsItsPageWhateverTheFormat) {
  Platform::setKind(PlatformKind::phone);
  PdfPreviewDialog* dialog = ready(pdfPreviewBarCode("1234"));
  EXPECT_EQ(dialog->fileName(), "barcode_1234.pdf");
  EXPECT_EQ(dialog->shareButton(), nullptr) << "no share action";
  EXPECT_TRUE(dialog->closeButton()->text().isEmpty()) << "the icon alone on phones";
  // "A4" and "Letter" and the orientation are offered as in the other
  // previews; the label keeps its 80 x 43 mm page whatever is chosen.
  ASSERT_TRUE(dialog->pageFormat()->isVisible());
  EXPECT_TRUE(dialog->orientationButton()->isVisible());
  ASSERT_EQ(dialog->pageFormat()->count(), 2);
  EXPECT_EQ(dialog->pageFormat()->itemText(0), "A4");
  EXPECT_EQ(dialog->pageFormat()->itemText(1), "Letter");
  const struct {
    int format;
    bool landscape;
  } choices[] = {{0, false}, {1, false}, {1, true}, {0, true}};
  int builds = 1;
  for (const auto& c : choices) {
    SCOPED_TRACE(c.format * 10 + c.landscape);
    if (dialog->pageFormat()->currentIndex() != c.format) {
      dialog->pageFormat()->setCurrentIndex(c.format);
      ++builds;
    }
    if (dialog->orientationButton()->isChecked() != c.landscape) {
      dialog->orientationButton()->click();
      ++builds;
    }
    ready(dialog);
    EXPECT_EQ(dialog->builds(), builds);
    EXPECT_EQ(dialog->pageCount(), 1);
    EXPECT_TRUE(pdfInfo(dialog->document()).contains(QRegularExpression(R"(Page size:\s+226.77\d* x 121.89)")));
  }
}

TEST_F(PdfDocumentsTest, ADocumentThatCannotBeMadeShowsTheErrorView) {
  PdfPreviewOptions options;
  options.fileName = "x.pdf";
  options.build = []() -> QCoro::Task<QByteArray> {
    throw std::runtime_error("no model");
    co_return QByteArray();
  };
  PdfPreviewDialog* dialog = ready(PdfPreviewDialog::open(window.get(), std::move(options)));
  EXPECT_TRUE(dialog->showsError());
  EXPECT_EQ(dialog->pageCount(), 0);
  // Its "Fermer" goes back one step: the dialog closes.
  QSignalSpy closed(dialog, &PdfPreviewDialog::closed);
  dialog->findChild<SomethingWentWrong*>()->closeButton()->click();
  EXPECT_EQ(closed.count(), 1);

  PdfPreviewDialog* empty = ready(pdfPreviewBarCode(""));
  EXPECT_TRUE(empty->showsError()) << "an empty code cannot be encoded";
  // "€" is no Code 128 character: no label that would read back as other letters.
  PdfPreviewDialog* euro = ready(pdfPreviewBarCode("€12"));
  EXPECT_TRUE(euro->showsError());
  EXPECT_EQ(euro->pageCount(), 0);
}

// Every value reaches the message link whole: "&", "#", "+", blanks, accents, line breaks.
TEST_F(PdfDocumentsTest, ShareActionSendsTheInvoiceMessageWhole) {
  structure().name = "Élan & Fils #1 + Co\nDouala";
  Facture f;
  f.client = std::make_shared<ClientEmbedded>();
  f.client->telephone = "+237 690&text=x#y";
  factureShareAction(f)();
  ASSERT_EQ(urls->opened.size(), 1u);
  const QUrlQuery query(urls->opened[0]);
  EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
  EXPECT_EQ(query.queryItemValue("phone", QUrl::FullyDecoded), "+237 690&text=x#y");
  EXPECT_EQ(query.queryItemValue("text", QUrl::FullyDecoded), "Ci joint votre facture de Élan & Fils #1 + Co\nDouala");
}

// A private CUPS scheduler on a loopback port with one queue whose device
// copies each job into a file; the ticket goes through the real service.
class PrivateCups {
 public:
  explicit PrivateCups(const std::filesystem::path& root) : root_(QString::fromStdString(root.string())) {}
  ~PrivateCups() {
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();
      process_.waitForFinished(5000);
    }
  }
  QString out() const { return root_ + "/out/ticket.pdf"; }
  int port() const { return port_; }
  // Printing goes to this scheduler from now on. libcups keeps the server it read first, so it
  // is told to read it again.
  void use() const {
    qputenv("CUPS_SERVER", QString("127.0.0.1:%1").arg(port_).toUtf8());
    cupsSetServer(nullptr);
  }
  // A second queue, stopped and refusing jobs, beside "ticket".
  void addStoppedQueue(const QString& name) { stopped_ = name; }
  // The scheduler goes away.
  void stop() {
    process_.kill();
    process_.waitForFinished(5000);
  }

  // Empty when it runs, else why it cannot.
  QString start() {
    if (geteuid() != 0) return "the scheduler runs as root only";
    if (QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/usr/local/sbin"}).isEmpty()) return "no cupsd";
    QTcpServer probe;
    if (!probe.listen(QHostAddress("127.0.0.1"), 0)) return "no loopback port";
    port_ = probe.serverPort();
    probe.close();
    QDir dir(root_);
    for (const char* sub : {"spool/tmp", "cache", "state", "serverbin/backend", "out"}) dir.mkpath(sub);
    QFile::setPermissions(root_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    test::runProgram("chmod", {"777", root_ + "/out"});
    test::runProgram("chgrp", {"-R", "lp", root_ + "/spool", root_ + "/cache", root_ + "/state"});
    test::runProgram("chmod", {"775", root_ + "/spool", root_ + "/spool/tmp", root_ + "/cache", root_ + "/state"});
    for (const QString& entry : QDir("/usr/lib/cups").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (entry != "backend") QFile::link("/usr/lib/cups/" + entry, root_ + "/serverbin/" + entry);
    }
    write("serverbin/backend/capture",
          "#!/bin/sh\n"
          "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
          "out=\"${DEVICE_URI#capture:}\"\n"
          "if [ -n \"$6\" ]; then cat \"$6\" > \"$out\"; else cat > \"$out\"; fi\n");
    test::runProgram("chmod", {"755", root_ + "/serverbin/backend/capture"});
    write("cupsd.conf", QString("Listen 127.0.0.1:%1\nServerName 127.0.0.1\nLogLevel warn\nBrowsing No\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
                            .arg(port_));
    write("cups-files.conf", QString("User lp\nGroup lp\nServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                                     "StateDir %1/state\nServerBin %1/serverbin\nTempDir %1/spool/tmp\n"
                                     "ErrorLog %1/error_log\nAccessLog %1/access_log\nPageLog %1/page_log\n")
                                 .arg(root_));
    QString printers = QString("<Printer ticket>\nDeviceURI capture:%1\nState Idle\nAccepting Yes\n</Printer>\n").arg(out());
    if (!stopped_.isEmpty()) {
      printers += QString("<Printer %1>\nDeviceURI capture:%2/out/%1.pdf\nState Stopped\nAccepting No\n</Printer>\n")
                      .arg(stopped_, root_);
    }
    write("printers.conf", printers);
    process_.start("cupsd", {"-f", "-c", root_ + "/cupsd.conf", "-s", root_ + "/cups-files.conf"});
    if (!process_.waitForStarted(5000)) return "cupsd did not start";
    for (int i = 0; i < 100; ++i) {
      QTcpSocket socket;
      socket.connectToHost(QHostAddress("127.0.0.1"), static_cast<quint16>(port_));
      if (socket.waitForConnected(100)) return {};
      if (process_.state() == QProcess::NotRunning) break;
      test::spinEventLoop(std::chrono::milliseconds(50));
    }
    QFile log(root_ + "/error_log");
    log.open(QIODevice::ReadOnly);
    return "cupsd did not answer: " + QString::fromUtf8(process_.readAllStandardError() + log.readAll());
  }

 private:
  void write(const QString& name, const QString& text) {
    QFile file(root_ + "/" + name);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
  }
  QString root_;
  QString stopped_;
  int port_ = 0;
  QProcess process_;
};

TEST_F(PdfDocumentsTest, TicketPrintsThroughAPrivateCupsScheduler) {
  test::TempDir dir;
  PrivateCups cups(dir.path());
  const QString why = cups.start();
  if (!why.isEmpty()) GTEST_SKIP() << "private CUPS scheduler unavailable: " << why.toStdString();
  cups.use();

  std::unique_ptr<PrinterService> service = std::make_unique<output::CupsPrinterService>();
  const std::vector<PrinterInfo> printers = service->printers();
  ASSERT_EQ(printers.size(), 1u);
  EXPECT_EQ(printers[0].name, "ticket");
  EXPECT_TRUE(printers[0].url.endsWith("/printers/ticket")) << printers[0].url.toStdString();

  auto prefs = std::make_shared<QSettings>(QString::fromStdString((dir.path() / "p.ini").string()), QSettings::IniFormat);
  ScriptedPrinterPicker picker;
  picker.choice = printers[0].url;
  EXPECT_TRUE(runTask(printFactureMini(soldAt18(), *service, picker, prefs)));
  EXPECT_EQ(prefs->value("PrinterURL").toString(), printers[0].url);

  QByteArray printed;
  for (int i = 0; i < 200 && printed.isEmpty(); ++i) {
    test::spinEventLoop(std::chrono::milliseconds(50));
    QFile file(cups.out());
    if (file.open(QIODevice::ReadOnly)) printed = file.readAll();
  }
  ASSERT_TRUE(printed.startsWith("%PDF-")) << "no job reached the queue's device";
  EXPECT_TRUE(pdfInfo(printed).contains(QRegularExpression(R"(Title:\s+facture_AB12\n)")));
  EXPECT_TRUE(pdfText(printed).contains("Facture No: AB12"));
}

// The chooser dialog that shows, if any.
QDialog* shownPrinterChooser() {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->objectName() == "printerPicker" && widget->isVisible()) return qobject_cast<QDialog*>(widget);
  }
  return nullptr;
}

// "<kind>: <message>" of the toast that shows, or empty.
QString shownToast() {
  ToastBar* bar = ToastQueue::instance().current();
  if (!bar) return {};
  auto* message = bar->findChild<QLabel*>("message");
  return bar->content()->objectName() + ": " + (message ? message->text() : QString());
}

// A sale's ticket from a fresh install: the real chooser, accepted by the
// keyboard or a double-click, the real CUPS service and its job read back; the
// chosen printer is remembered and used without asking; a print that fails is
// told (stopped queue, removed queue, scheduler gone).
TEST_F(PdfDocumentsTest, TicketPrintsFromTheRealChooserAndFailuresAreTold) {
  test::TempDir dir;
  PrivateCups cups(dir.path());
  cups.addStoppedQueue("arret");
  const QString why = cups.start();
  if (!why.isEmpty()) GTEST_SKIP() << "private CUPS scheduler unavailable: " << why.toStdString();
  cups.use();
  auto prefs = std::make_shared<QSettings>(QString::fromStdString((dir.path() / "p.ini").string()), QSettings::IniFormat);
  ServiceLocator::instance().remove<QSettings>();
  ServiceLocator::instance().put<QSettings>(prefs);
  struct Forget {
    ~Forget() { ServiceLocator::instance().remove<QSettings>(); }
  } forget;

  const std::vector<PrinterInfo> printers = output::CupsPrinterService().printers();
  ASSERT_EQ(printers.size(), 2u);
  EXPECT_EQ(printers[0].name, "arret");
  EXPECT_FALSE(printers[0].available);
  EXPECT_EQ(printers[1].name, "ticket");
  const QString ticketUrl = printers[1].url;

  const auto takeJob = [&] {
    QByteArray printed;
    (void)QTest::qWaitFor([&] {
      QFile file(cups.out());
      if (file.open(QIODevice::ReadOnly)) printed = file.readAll();
      return printed.startsWith("%PDF-") && printed.trimmed().endsWith("%%EOF");
    }, 10'000);
    QFile::remove(cups.out());
    return printed;
  };

  // Nothing remembered: the chooser lists both queues; Down and Enter pick "ticket".
  pdfPreviewFactureMini(soldAt18());
  QDialog* chooser = shownPrinterChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->windowTitle(), "Selectionner une imprimante");
  auto* list = chooser->findChild<QListWidget*>("printers");
  ASSERT_EQ(list->count(), 2);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  QByteArray printed = takeJob();
  ASSERT_TRUE(printed.startsWith("%PDF-")) << "no job reached the queue's device";
  EXPECT_TRUE(pdfText(printed).contains("Facture No: AB12"));
  EXPECT_EQ(prefs->value("PrinterURL").toString(), ticketUrl);
  test::settle();
  EXPECT_EQ(shownPrinterChooser(), nullptr);

  // The next sale prints on the remembered printer without asking.
  pdfPreviewFactureMini(soldAt18());
  EXPECT_EQ(shownPrinterChooser(), nullptr);
  printed = takeJob();
  EXPECT_TRUE(printed.startsWith("%PDF-")) << "the remembered printer printed nothing";
  EXPECT_EQ(shownToast(), "");

  // The A4 preview asks each time; a double-click on "ticket" prints the document shown.
  PdfPreviewDialog* preview = ready(pdfPreviewFacture(soldAt18()));
  preview->printButton()->click();
  chooser = shownPrinterChooser();
  ASSERT_NE(chooser, nullptr);
  list = chooser->findChild<QListWidget*>("printers");
  EXPECT_TRUE(QTest::qWaitForWindowExposed(chooser));
  const QPoint onTicket = list->visualItemRect(list->item(1)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onTicket);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onTicket);
  printed = takeJob();
  EXPECT_EQ(printed, preview->document());
  preview->finish();

  // Failures are told in an error toast, and nothing remembered changes.
  struct Failure {
    const char* name;
    QString stored;
    bool asks;  // the chooser opens, and is closed with Escape
    QString told;
  };
  const QString removedUrl = QString("ipp://127.0.0.1:%1/printers/parti").arg(cups.port());
  const std::vector<Failure> failures{
      {"stopped queue", printers[0].url, false, "errorToast: L'imprimante est arrêtée : arret"},
      {"removed queue", removedUrl, true, "errorToast: Aucune imprimante : le document n'a pas été imprimé"},
      {"scheduler gone", ticketUrl, false, "errorToast: Le service d'impression ne répond pas"},
  };
  for (const Failure& f : failures) {
    if (QString(f.name) == "scheduler gone") cups.stop();
    ToastQueue::instance().clear();
    test::settle();
    prefs->setValue("PrinterURL", f.stored);
    pdfPreviewFactureMini(soldAt18());
    if (f.asks) {
      chooser = shownPrinterChooser();
      ASSERT_NE(chooser, nullptr) << f.name;
      QTest::keyClick(chooser, Qt::Key_Escape);
    } else {
      EXPECT_EQ(shownPrinterChooser(), nullptr) << f.name;
    }
    EXPECT_TRUE(QTest::qWaitFor([] { return !shownToast().isEmpty(); }, 10'000)) << f.name;
    EXPECT_EQ(shownToast(), f.told) << f.name;
    EXPECT_EQ(prefs->value("PrinterURL").toString(), f.stored) << f.name;
  }
  EXPECT_FALSE(QFile::exists(cups.out()));

  // The preview with no printer listed says so instead of opening an empty chooser.
  ToastQueue::instance().clear();
  preview = ready(pdfPreviewFacture(soldAt18()));
  preview->printButton()->click();
  EXPECT_EQ(shownPrinterChooser(), nullptr);
  EXPECT_EQ(shownToast(), "errorToast: Aucune imprimante : le document n'a pas été imprimé");
}

}  // namespace
}  // namespace zelvora
