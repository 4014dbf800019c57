// The documents read back as a reader's tools see them: pdfinfo for the pages
// and the information entries, pdftotext for the texts and their order,
// pdftoppm and zbarimg for the barcodes.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include "output/documents/a4_documents.h"
#include "output/documents/a4_template.h"
#include "output/documents/doc_blocks.h"
#include "output/documents/document_rates.h"
#include "output/documents/label_pdf.h"
#include "output/documents/ticket_pdf.h"
#include "output/code128.h"
#include "output/pdf_pages.h"
#include "support/run_program.h"

namespace zelvora::output {
namespace {

class DocumentsTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;

  QString save(const std::string& bytes, const QString& name = "doc.pdf") {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
  }
  QString info(const QString& pdf) { return test::runProgram("pdfinfo", {pdf}); }
  // A page (the first by default) drawn under <build>/screenshots/, to be looked at.
  void shoot(const QString& pdf, const QString& name, int height = 0, int page = 1) {
    QDir().mkpath(ZELVORA_SCREENSHOT_DIR);
    QStringList args{"-r", "110", "-png", "-singlefile", "-f", QString::number(page)};
    if (height > 0) args << "-H" << QString::number(height);
    test::runProgram("pdftoppm", args << pdf << QString(ZELVORA_SCREENSHOT_DIR) + "/documents_" + name);
  }
  QString text(const QString& pdf, int page = 0) {
    QStringList args{"-layout"};
    if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
    return test::runProgram("pdftotext", args << pdf << "-");
  }
};

// Each text found after the one before it.
void expectInOrder(const QString& text, const std::vector<QString>& parts) {
  qsizetype from = 0;
  for (const QString& part : parts) {
    const qsizetype at = text.indexOf(part, from);
    EXPECT_GE(at, 0) << "missing or out of order: " << part.toStdString() << "\n" << text.toStdString();
    if (at >= 0) from = at + part.size();
  }
}

// Each page's height in points, as pdfinfo reads them.
std::vector<double> pageHeights(const QString& pdf) {
  const QString out = test::runProgram("pdfinfo", {"-f", "1", "-l", "9999", pdf});
  std::vector<double> heights;
  auto it = QRegularExpression(R"(Page\s+\d+ size:\s+[\d.]+ x ([\d.]+) pts)").globalMatch(out);
  while (it.hasNext()) heights.push_back(it.next().captured(1).toDouble());
  return heights;
}

// The lowest edge of any word on the page (pdftotext's word boxes), in points from the top.
double lowestWord(const QString& pdf, int page) {
  const QString out = test::runProgram(
      "pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
  double lowest = 0;
  auto it = QRegularExpression(R"re(yMax="([\d.]+)")re").globalMatch(out);
  while (it.hasNext()) lowest = std::max(lowest, it.next().captured(1).toDouble());
  return lowest;
}

int pagesOf(const QString& info) {
  const auto match = QRegularExpression(R"(Pages:\s+(\d+))").match(info);
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

DocumentFormats formats() {
  return DocumentFormats{[](double amount) { return fmt::format("{:.2f} XFA", amount); },
                         [](const DateTime&) { return std::string("lun. 2 juin 2025"); },
                         [](const DateTime&) { return std::string("lun. 2 juin 2025 10:30"); },
                         [](double amount) { return fmt::format("{:.2f}", amount); }};
}

std::shared_ptr<EquipementEmbedded> item(std::string name, double prix, std::int64_t qty,
                                         std::optional<double> margin, EquipementType type = EquipementType::PRODUIT) {
  auto line = std::make_shared<EquipementEmbedded>();
  line->name = std::move(name);
  line->prix = prix;
  line->qteSelectionne = qty;
  line->qteInitial = qty;
  line->margeProduit = margin;
  line->equipementType = type;
  return line;
}

Structure structure() {
  Structure s;
  s.name = "Quincaillerie Élan";
  s.societeType = "SARL";
  s.structureNUI = "M0423";
  s.structureNC = "RC-77";
  s.boitePostal = "4410";
  s.email = "elan@example.test";
  s.adresse = "Rue 12, Douala";
  s.tva = 10.0;
  s.margeProduit = 20.0;
  return s;
}

TicketData ticket(Facture facture) {
  TicketData data;
  data.structure = structure();
  data.rates = price::ratesOf(data.structure);
  data.facture = std::move(facture);
  data.appLine = "Zelvora v1.2";
  data.now = DateTime::utc(2025, 6, 2, 10, 30);
  data.formats = formats();
  return data;
}

TEST_F(DocumentsTest, TicketPagesInformationAndTexts) {
  Facture f;
  f.reference = "AB12";
  f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  auto cable = item("Cable", 10, 2, 25.0);
  cable->unite = "m";
  cable->codeNPIU = "SN-778";
  f.equipements->push_back(cable);
  f.equipements->push_back(item("Pose", 100, 1, 0.0, EquipementType::SERVICE));
  f.montantTotal = 127.5;
  f.montantRecu = 130.0;
  f.montantRemis = 2.5;
  f.client = std::make_shared<ClientEmbedded>();
  f.client->nomComplet = "Awa Ndiaye";
  TicketData data = ticket(f);
  data.structure.slogan = "Toujours la qualite";
  data.structure.factureBottomText = "Merci de votre visite";
  const QString pdf = save(ticketPdf(data));
  shoot(pdf, "ticket", 900);

  const QString i = info(pdf);
  EXPECT_EQ(pagesOf(i), 1);
  // 72 mm wide and as long as its content: the application's line, a 10 gap and the margin below it.
  EXPECT_TRUE(i.contains(QRegularExpression(R"(Page size:\s+204.09\d* x [\d.]+ pts)"))) << i.toStdString();
  const std::vector<double> heights = pageHeights(pdf);
  ASSERT_EQ(heights.size(), 1u);
  EXPECT_LT(heights[0], 600) << "no blank paper after the content";
  EXPECT_GT(heights[0] - lowestWord(pdf, 1), 18);
  EXPECT_LT(heights[0] - lowestWord(pdf, 1), 26);
  EXPECT_TRUE(i.contains(QRegularExpression(R"(Title:\s+facture_AB12\n)"))) << i.toStdString();
  EXPECT_TRUE(i.contains(QRegularExpression(R"(Author:\s+Quincaillerie Élan\n)"))) << i.toStdString();

  // Without a logo address the name line shows; no seller gives "Vendeur inconnu";
  // 2 m at 13.75 (to the cent, as the totals) with its serial number under the name; a service pays no tax.
  expectInOrder(text(pdf), {"Quincaillerie Élan | SARL", "Facture No: AB12", "NIU: M0423 |",
                            "Contacts : elan@example.test | Rue 12, Douala", "BP: 4410", "Client:", "Awa Ndiaye",
                            "Caissier:", "Vendeur inconnu", "Facture du:", "lun. 2 juin 2025 10:30", "DESIGNATION",
                            "Nom", "Qte", "Prix U", "Total TTC", "Cable", "2m", "13.75", "27.50", "SN-778", "Pose",
                            "1", "100.00", "100.00", "Total:", "127.50 XFA", "Reglement:", "130.00 XFA", "Rendu:",
                            "2.50 XFA", "Remise:", "0.00 XFA", "Tax:", "10.0 %", "Mode de paiment:",
                            "Payement en espece", "Toujours la qualite", "Merci de votre visite", "ZELVORA V1.2"});
}

TEST_F(DocumentsTest, TicketWithLogoAddressDrawsNoNameLine) {
  Facture f;
  f.reference = "L1";
  f.vendeur = std::make_shared<UserAccountEmbedded>();
  f.vendeur->lastName = "Mbarga";
  TicketData data = ticket(f);
  data.structure.urlMediaLogo = "http://127.0.0.1:9/logo.png";
  const QString out = text(save(ticketPdf(data)));
  EXPECT_FALSE(out.contains("Quincaillerie")) << out.toStdString();
  expectInOrder(out, {"Facture No: L1", "Caissier:", "Mbarga", "Nom", "Qte", "Prix U", "Total TTC", "Total:"});
}

// A header line whose value is empty is left out; the others keep their place.
TEST_F(DocumentsTest, TicketLeavesOutHeaderLinesWithoutValue) {
  const struct {
    const char* what;
    std::optional<std::string> nui, boite, email, adresse;
    std::vector<QString> shown;
    std::vector<QString> absent;
  } cases[] = {
      {"no NIU, no BP", std::nullopt, "", "elan@example.test", "Rue 12, Douala",
       {"Facture No: T1", "Contacts : elan@example.test | Rue 12, Douala", "Client:"},
       {"NIU:", "BP:"}},
      {"no contact", "M0423", "4410", "", std::nullopt,
       {"Facture No: T1", "NIU: M0423 |", "BP: 4410", "Client:"},
       {"Contacts :"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Facture f;
    f.reference = "T1";
    TicketData data = ticket(f);
    data.structure.structureNUI = c.nui;
    data.structure.boitePostal = c.boite;
    data.structure.email = c.email;
    data.structure.adresse = c.adresse;
    const QString out = text(save(ticketPdf(data)));
    expectInOrder(out, c.shown);
    for (const QString& gone : c.absent) EXPECT_FALSE(out.contains(gone)) << out.toStdString();
  }
}

TEST_F(DocumentsTest, LongTicketContinuesWithTheTitleRowOnEachPage) {
  Facture f;
  f.reference = "LONG";
  f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  for (int n = 1; n <= 300; ++n) f.equipements->push_back(item(fmt::format("Article {}", n), 5, 1, 0.0));
  const QString pdf = save(ticketPdf(ticket(f)));
  const int pages = pagesOf(info(pdf));
  ASSERT_GE(pages, 2);
  for (int page = 1; page <= pages; ++page) {
    const QString out = text(pdf, page);
    EXPECT_TRUE(out.contains("Prix U") && out.contains("Total TTC")) << "page " << page;
  }
  expectInOrder(text(pdf, pages), {"Article 300", "Total:"});
  expectInOrder(text(pdf), {"Article 1 ", "Article 2 ", "Article 299", "Article 300"});
  // Full pages are at most 500 mm; the last ends with its content.
  const std::vector<double> heights = pageHeights(pdf);
  ASSERT_EQ(heights.size(), static_cast<std::size_t>(pages));
  for (int page = 0; page + 1 < pages; ++page) EXPECT_LE(heights[static_cast<std::size_t>(page)], 1417.33);
  EXPECT_GT(heights[0], 1350);
  EXPECT_LT(heights.back() - lowestWord(pdf, pages), 26);
}

// A rate is printed as entered: its decimals kept, at least one; none at all
// prints 0.
TEST_F(DocumentsTest, TicketPrintsTheRateAsEntered) {
  for (const auto& [rate, shown] : std::vector<std::pair<double, const char*>>{
           {19.25, "19.25 %"}, {18, "18.0 %"}, {5.5, "5.5 %"}, {0, "0.0 %"}, {7.125, "7.125 %"},
           {-1, "0.0 %"}}) {
    Facture f;
    f.reference = "T1";
    TicketData data = ticket(f);
    data.rates.tva = rate < 0 ? std::nullopt : std::optional<double>(rate);
    const QString out = text(save(ticketPdf(data)));
    EXPECT_TRUE(out.contains(QRegularExpression("Tax:\\s+" + QRegularExpression::escape(shown)))) << shown << "\n"
                                                                                               << out.toStdString();
  }
  // Several rates fit the figures: their range, or no rate where it is not known.
  for (const auto& [range, shown] : std::vector<std::pair<std::optional<RateRange>, const char*>>{
           {RateRange{15.22, 15.35}, "Tax:\\s+15.22 - 15.35 %"}, {std::nullopt, "Tax:\\s+-\\n"}}) {
    Facture f;
    f.reference = "T2";
    TicketData data = ticket(f);
    data.rates.tva = 15.29;
    data.severalRates = true;
    data.rateRange = range;
    const QString out = text(save(ticketPdf(data)));
    EXPECT_TRUE(out.contains(QRegularExpression(shown))) << shown << "\n" << out.toStdString();
    EXPECT_FALSE(out.contains("15.29")) << out.toStdString();
  }
}

// The rate a sale was priced with, read back from its stored totals.
TEST(DocumentRatesTest, SaleTaxRateFromTheStoredTotals) {
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<EquipementEmbedded>> lines;
    double rateAtSale;
    double remise;
    std::optional<double> expected;
  };
  const std::vector<Case> cases{
      {"products with their margins", {item("a", 1000, 2, 25.0), item("b", 300, 1, 0.0)}, 18, 0, 18.0},
      {"beside a service, after a discount",
       {item("a", 1000, 1, 10.0), item("s", 5000, 1, 10.0, EquipementType::SERVICE)}, 19.25, 300, 19.25},
      // Stored before the lines kept their margins: the margin reads back from the total before tax.
      {"a product without its own margin", {item("a", 1000, 1, std::nullopt)}, 18, 0, 18.0},
      {"lines with and without their own margin",
       {item("a", 1000, 2, std::nullopt), item("b", 300, 3, 40.0), item("s", 800, 1, std::nullopt, EquipementType::SERVICE)},
       12.5, 100, 12.5},
      {"services only", {item("s", 5000, 1, 10.0, EquipementType::SERVICE)}, 18, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    Facture f;
    f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>(c.lines);
    std::vector<price::Line> lines;
    for (const auto& line : c.lines) lines.push_back(price::lineOf(*line));
    const price::Rates atSale{5.0, c.rateAtSale, 0.0};
    const price::Totals totals = price::totalsOf(lines, atSale);
    f.montantTotal = totals.withTax - c.remise;
    f.remise = c.remise;
    f.montantTotalHt = totals.beforeTax;
    const auto rate = saleTaxRate(f);
    ASSERT_EQ(rate.has_value(), c.expected.has_value()) << c.name;
    if (rate) {
      EXPECT_NEAR(*rate, *c.expected, 1e-9) << c.name;
    }
    const price::Rates now{30.0, 2.0, 0.0};
    const price::Rates shown = documentRates(f, now);
    EXPECT_DOUBLE_EQ(shown.tva.value_or(-1), c.expected.value_or(2.0)) << c.name;
    // Lines without their own margin are priced at the sale's, never today's.
    const bool marginless = std::any_of(c.lines.begin(), c.lines.end(),
                                        [](const auto& line) { return !line->margeProduit; });
    EXPECT_DOUBLE_EQ(shown.margeProduit.value_or(-1), marginless ? 5.0 : 30.0) << c.name;
    EXPECT_NEAR(price::totalsOf(lines, shown).withTax, price::totalsOf(lines, atSale).withTax, 1e-6) << c.name;
  }
  // A sale of 1.00 at 19.25 % is 1.19: every rate from 18.5 to 19.49 gives
  // its totals again, so none is the sale's for sure and none is printed;
  // its lines are priced with one that gives them, today's when it does.
  Facture small;
  small.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>(
      std::vector<std::shared_ptr<EquipementEmbedded>>{item("a", 1, 1, 0.0)});
  small.montantTotal = 1.19;
  small.montantTotalHt = 1.0;
  EXPECT_FALSE(saleTaxRate(small));
  EXPECT_EQ(documentRates(small, price::Rates{0.0, 19.25, 0.0}).tva, 19.25);
  EXPECT_FALSE(printedRates(small, price::Rates{0.0, 19.25, 0.0}).several);
  const PrintedRates other = printedRates(small, price::Rates{0.0, 18.0, 0.0});
  EXPECT_GE(other.rates.tva.value_or(-1), 18.5);
  EXPECT_LT(other.rates.tva.value_or(-1), 19.5);
  EXPECT_TRUE(other.several);
  ASSERT_TRUE(other.range);
  EXPECT_DOUBLE_EQ(other.range->lowest, 18.5);
  EXPECT_DOUBLE_EQ(other.range->highest, 19.49);
  // Rates the figures tell for sure, with two decimals and more.
  for (const double rate : {0.0, 5.5, 18.0, 19.25, 7.125}) {
    Facture sure;
    sure.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>(
        std::vector<std::shared_ptr<EquipementEmbedded>>{item("a", 4000, 3, 10.0)});
    const price::Totals totals = price::totalsOf(
        std::vector<price::Line>{price::lineOf(*sure.equipements->front())}, price::Rates{{}, rate, {}});
    sure.montantTotal = totals.withTax;
    sure.montantTotalHt = totals.beforeTax;
    EXPECT_EQ(saleTaxRate(sure), rate);
    EXPECT_EQ(documentRates(sure, price::Rates{0.0, rate + 1, 0.0}).tva, rate);
  }
  // Without the stored total before tax nothing tells the sale's rates.
  Facture old;
  old.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>(
      std::vector<std::shared_ptr<EquipementEmbedded>>{item("a", 1000, 1, std::nullopt)});
  old.montantTotal = 1239;
  EXPECT_FALSE(saleMarginRate(old));
  EXPECT_FALSE(saleTaxRate(old));
  EXPECT_EQ(documentRates(old, price::Rates{30.0, 2.0, 0.0}).margeProduit, 30.0);
}

// Sales of random lines and rates, as the checkout prices and stores them,
// reprinted after the structure's rates changed: every line printed is the
// sale's to the cent, its unit prices included.
TEST(DocumentRatesTest, RandomSalesReprintTheirOwnLinesAfterARateChange) {
  std::mt19937 rng(98);
  const auto uniform = [&rng](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  };
  const std::vector<double> typed{0, 5.5, 15.251, 18, 19.25, 7.125};
  int wrong = 0;
  for (int sale = 0; sale < 8000; ++sale) {
    price::Rates atSale;
    atSale.tva = uniform(0, 2) == 0 ? typed[static_cast<std::size_t>(uniform(0, 5))]
                 : uniform(0, 1) == 0 ? uniform(0, 3000) / 100.0
                                      : uniform(0, 30000) / 1000.0;
    atSale.margeProduit = uniform(0, 5000) / 100.0;
    atSale.remise = uniform(0, 3) == 0 ? uniform(1, 10) : 0.0;
    Facture f;
    f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
    std::vector<price::Line> lines;
    const int count = uniform(1, 8);
    for (int i = 0; i < count; ++i) {
      const int kind = uniform(0, 9);
      const EquipementType type = kind < 7 ? EquipementType::PRODUIT : EquipementType::SERVICE;
      const double prix = uniform(0, 1) == 0 ? uniform(1, 500000) / 100.0 : uniform(1, 50000000) / 10000.0;
      // The checkout stores each line's margin: its own or the structure's.
      const double margin = uniform(0, 2) == 0 ? uniform(0, 6000) / 100.0 : *atSale.margeProduit;
      auto line = item(fmt::format("Article {}", i), prix, uniform(1, 20), margin, type);
      if (kind == 9) line->equipementType.reset();
      f.equipements->push_back(line);
      lines.push_back(price::lineOf(*line));
    }
    const std::optional<double> typedDiscount =
        uniform(0, 4) == 0 ? std::optional<double>(uniform(0, 5000) / 100.0) : std::nullopt;
    const price::Sale sold = price::saleOf(lines, atSale, typedDiscount, 0);
    f.montantTotal = sold.montantTotal;
    f.montantTotalHt = sold.totals.beforeTax;
    f.remise = sold.discount;

    price::Rates now{*atSale.margeProduit + 5, std::max(0.0, *atSale.tva + uniform(-500, 500) / 100.0), 0.0};
    if (now.tva == atSale.tva) *now.tva += 1;
    const price::Rates shown = documentRates(f, now);
    const std::vector<PrintedLine> printed = printedLines(f, shown);
    ASSERT_EQ(printed.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::int64_t unit = price::toCents(price::priceWithTax(lines[i], atSale));
      const std::int64_t total = price::toCents(price::lineTotalWithTax(lines[i], atSale));
      if (price::toCents(printed[i].unitWithTax) == unit && price::toCents(printed[i].total) == total &&
          price::toCents(printed[i].unitBeforeTax) == price::toCents(price::sellingPrice(lines[i], atSale))) {
        continue;
      }
      if (++wrong <= 5) {
        ADD_FAILURE() << "sale " << sale << " at " << *atSale.tva << " %, printed at "
                      << shown.tva.value_or(-1) << " %: line " << i << " "
                      << price::toCents(printed[i].unitWithTax) << " / " << price::toCents(printed[i].total)
                      << " cents instead of " << unit << " / " << total;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// An invoice as earlier versions stored it: line amounts and totals
// unrounded (total with tax, total before tax, discount).
struct EarlierInvoice {
  Facture facture;
  price::Rates atSale;
};
EarlierInvoice earlierInvoice(std::vector<std::shared_ptr<EquipementEmbedded>> lines,
                              price::Rates atSale, double discount = 0) {
  EarlierInvoice old{Facture{}, atSale};
  double withTax = 0;
  double beforeTax = 0;
  for (const auto& line : lines) {
    const double amount = *line->prix * static_cast<double>(*line->qteSelectionne) *
                          (1 + line->margeProduit.value_or(*atSale.margeProduit) / 100);
    beforeTax += amount;
    withTax += line->equipementType == EquipementType::SERVICE ? amount
                                                               : amount * (1 + *atSale.tva / 100);
  }
  old.facture.equipements =
      std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>(std::move(lines));
  old.facture.montantTotal = withTax - discount;
  old.facture.montantTotalHt = beforeTax;
  old.facture.remise = discount;
  return old;
}

// Invoices of earlier versions whose unrounded total lands on a whole cent,
// as it often does with 2, 4, 5 or 10 units: a rate with more decimals gives
// the same total back with the lines rounded as a sale rounds them, but the
// one with the fewest decimals is the sale's, with or without the stored
// total before tax; the lines print as the earlier version priced them.
TEST(DocumentRatesTest, EarlierInvoicesOnAWholeCentReprintAtTheirOwnRate) {
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<EquipementEmbedded>> lines;
    double tva;
    // Each line's unit price before tax, with tax and total, in cents.
    std::vector<std::array<std::int64_t, 3>> printed;
  };
  const std::vector<Case> cases{
      // 681.25 x 1.1 = 749.375, x 1.2 = 899.25; 19.999 % gives 749.38 x 1.19999 = 899.25.
      {"one line", {item("a", 681.25, 5, 10.0)}, 20, {{74938, 89925, 449625}}},
      // 19.9999 % gives 131066.34 back rounded.
      {"two lines",
       {item("a", 721, 2, 45.0), item("b", 4578.25, 18, 30.0)},
       20,
       {{104545, 125454, 250908}, {595173, 714207, 12855726}}},
      // 0.0005 % gives 37584.54 back rounded; unrounded, 35509.215 + 2075.325.
      {"untaxed",
       {item("s", 3381.83, 10, 5.0, EquipementType::SERVICE), item("p", 1976.5, 1, 5.0)},
       0,
       {{355092, 355092, 3550921}, {207533, 207533, 207533}}},
  };
  for (const Case& c : cases) {
    for (const bool beforeTax : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (beforeTax ? "" : ", no total before tax"));
      EarlierInvoice old = earlierInvoice(c.lines, price::Rates{0.0, c.tva, 0.0});
      const double cents = *old.facture.montantTotal * 100;
      ASSERT_NEAR(cents, std::round(cents), 1e-6) << "a total to the cent";
      if (!beforeTax) old.facture.montantTotalHt.reset();
      EXPECT_EQ(saleTaxRate(old.facture), c.tva);
      const price::Rates shown = documentRates(old.facture, price::Rates{0.0, 19.25, 0.0});
      EXPECT_EQ(shown.tva, c.tva);
      const std::vector<PrintedLine> printed = printedLines(old.facture, shown);
      ASSERT_EQ(printed.size(), c.printed.size());
      for (std::size_t i = 0; i < printed.size(); ++i) {
        EXPECT_EQ((std::array<std::int64_t, 3>{price::toCents(printed[i].unitBeforeTax),
                                               price::toCents(printed[i].unitWithTax),
                                               price::toCents(printed[i].total)}),
                  c.printed[i])
            << i;
      }
    }
  }
}

// Earlier versions' invoices of random lines and rates, reprinted after the
// structure's rates changed: where the figures tell a rate it is the sale's,
// and the lines print as the earlier version priced them.
TEST(DocumentRatesTest, RandomEarlierInvoicesReprintAtTheRateTheyWereSoldAt) {
  std::mt19937 rng(7);
  const auto uniform = [&rng](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  };
  const std::vector<double> typed{0, 5.5, 18, 19.25, 20, 10, 7.5, 15.5};
  const std::vector<std::int64_t> units{1, 2, 4, 5, 10};
  int told = 0;
  for (int sale = 0; sale < 8000; ++sale) {
    price::Rates atSale;
    atSale.tva = uniform(0, 3) != 0 ? typed[static_cast<std::size_t>(uniform(0, 7))]
                                    : uniform(0, 3000) / 100.0;
    atSale.margeProduit = uniform(0, 2) == 0 ? uniform(0, 50) : uniform(0, 5000) / 100.0;
    std::vector<std::shared_ptr<EquipementEmbedded>> lines;
    const bool withMargins = uniform(0, 3) != 0;  // the earliest kept none
    const int count = uniform(1, 8);
    for (int i = 0; i < count; ++i) {
      const int kind = uniform(0, 3);
      const double prix = kind == 0   ? uniform(1, 500000) / 100.0
                          : kind == 1 ? uniform(1, 40000) * 0.25
                          : kind == 2 ? uniform(1, 5000)
                                      : uniform(1, 50000000) / 10000.0;
      const std::int64_t qty =
          uniform(0, 3) != 0 ? units[static_cast<std::size_t>(uniform(0, 4))] : uniform(1, 20);
      std::optional<double> margin;
      if (withMargins) margin = uniform(0, 2) != 0 ? uniform(0, 12) * 5.0 : *atSale.margeProduit;
      lines.push_back(item(fmt::format("Article {}", i), prix, qty, margin,
                           uniform(0, 9) < 7 ? EquipementType::PRODUIT : EquipementType::SERVICE));
    }
    const int discount = uniform(0, 4);
    EarlierInvoice old = earlierInvoice(lines, atSale);
    if (discount < 2) {
      const double amount = discount == 0 ? uniform(0, 5000) / 100.0
                                          : *old.facture.montantTotal * uniform(1, 10) / 100.0;
      old = earlierInvoice(lines, atSale, amount);
    }
    const price::Rates now{*atSale.margeProduit + 5,
                           std::max(0.0, *atSale.tva + uniform(-500, 500) / 100.0), 0.0};
    const std::optional<double> rate = saleTaxRate(old.facture);
    if (!rate) continue;  // several fit: the ticket says so
    ++told;
    EXPECT_NEAR(*rate, *atSale.tva, 1e-9) << "invoice " << sale;
    const std::vector<PrintedLine> printed =
        printedLines(old.facture, documentRates(old.facture, now));
    const std::vector<PrintedLine> sold = printedLines(old.facture, atSale);
    ASSERT_EQ(printed.size(), sold.size());
    for (std::size_t i = 0; i < printed.size(); ++i) {
      EXPECT_EQ(price::toCents(printed[i].unitWithTax), price::toCents(sold[i].unitWithTax))
          << "invoice " << sale << " line " << i;
      EXPECT_EQ(price::toCents(printed[i].total), price::toCents(sold[i].total))
          << "invoice " << sale << " line " << i;
    }
  }
  EXPECT_GT(told, 7000);
}

// Sales as the checkout stores them, read back after today's rate became
// 10 %. Lines of 5 units add up to a multiple of 5 cents, so a total a cent
// above is given back by no rate priced as a sale prices it; unrounded, a
// rate with two decimals would, but the stored total before tax is the
// sale's, so that way does not count: no rate is the sale's, and the totals'
// own is printed. A line taken back (a negative quantity) makes the total
// fall at some rates as the rate grows: the sale's rate is still found.
TEST(DocumentRatesTest, InvoicesNoRateExplainsAndLinesTakenBack) {
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<EquipementEmbedded>> lines;
    double rateAtSale;
    double above;  // added to the stored total
    std::optional<double> expected;
  };
  const std::vector<Case> cases{
      {"5 units a line, a cent above",
       {item("a", 3.005, 5, 0.0), item("b", 3.375, 5, 0.0), item("c", 4.125, 5, 0.0)}, 20, 0.01,
       std::nullopt},
      {"5 and 10 units, a cent above", {item("a", 12.345, 5, 0.0), item("b", 7.005, 10, 10.0)},
       19.25, 0.01, std::nullopt},
      {"one line taken back", {item("a", 463.12, 1, 10.0), item("b", 49.80, -6, 30.0)}, 19.25, 0,
       19.25},
      {"more taken back than sold", {item("a", 274.78, 5, 5.0), item("b", 319.82, -4, 5.0)}, 19.25,
       0, 19.25},
      {"three lines, one taken back",
       {item("a", 591.93, 1, 0.0), item("b", 224.09, 1, 5.0), item("c", 232.86, -3, 0.0)}, 20, 0,
       20.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Facture f;
    f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>(c.lines);
    std::vector<price::Line> lines;
    for (const auto& line : c.lines) lines.push_back(price::lineOf(*line));
    const price::Sale sold =
        price::saleOf(lines, price::Rates{0.0, c.rateAtSale, 0.0}, std::nullopt, 0);
    f.montantTotal = sold.montantTotal + c.above;
    f.montantTotalHt = sold.totals.beforeTax;
    f.remise = 0.0;
    EXPECT_EQ(saleTaxRate(f), c.expected);
    const price::Rates shown = documentRates(f, price::Rates{0.0, 10.0, 0.0});
    if (c.expected) {
      EXPECT_EQ(shown.tva, c.expected);
    } else {
      EXPECT_NEAR(shown.tva.value_or(-1), (*f.montantTotal / *f.montantTotalHt - 1) * 100, 1e-6);
    }
  }
}

TEST_F(DocumentsTest, LabelDecodesBackForShortAndLongCodes) {
  for (const std::string code : {"1234", "1234567", "6001234567890", "ZV-ABCDEFGHIJ-123456", "ATELIER-ELAN-000123-XL-ROUGE",
                                 "abcdefghijklmnopqrstuvwxyz0123456789ABCD"}) {
    const QString pdf = save(labelPdf(code, "Quincaillerie Élan"), "label.pdf");
    if (code.size() == 20) shoot(pdf, "label");
    const QString i = info(pdf);
    EXPECT_EQ(pagesOf(i), 1) << code;
    EXPECT_TRUE(i.contains(QRegularExpression(R"(Page size:\s+226.77\d* x 121.89 pts)"))) << i.toStdString();
    const QString png = dir.filePath("label");
    test::runProgram("pdftoppm", {"-r", "300", "-png", "-singlefile", pdf, png});
    EXPECT_EQ(test::runProgram("zbarimg", {"--raw", "-q", png + ".png"}).trimmed().toStdString(), code);
    // The written code stays on one line, whole.
    QString written = text(pdf).trimmed();
    EXPECT_FALSE(written.contains('\n')) << code << ": " << written.toStdString();
    written.remove(QRegularExpression(R"(\s)"));
    EXPECT_EQ(written.toStdString(), code);
  }
  EXPECT_THROW(labelPdf("", ""), std::invalid_argument);
}

// The written code sits in the middle of the label, short or long: as much
// room on its left as on its right (the letter spacing counted between the
// letters only).
TEST_F(DocumentsTest, LabelTextIsCentred) {
  for (const std::string code : {"12", "1234", "6001234567890", "ZV-ABCDEFGHIJ-123456"}) {
    const QString pdf = save(labelPdf(code, ""), "centred.pdf");
    const QString png = dir.filePath("centred");
    test::runProgram("pdftoppm", {"-r", "300", "-png", "-singlefile", pdf, png});
    QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    // The rows below the bars (5 + 100 of 121.89 points) hold the text alone.
    const int top = static_cast<int>(page.height() * 107.0 / 121.89);
    int left = page.width();
    int right = -1;
    for (int y = top; y < page.height(); ++y) {
      for (int x = 0; x < page.width(); ++x) {
        if (qGray(page.pixel(x, y)) < 128) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    ASSERT_GE(right, left) << code;
    const int before = left;
    const int after = page.width() - 1 - right;
    EXPECT_LE(std::abs(before - after), page.width() / 100) << code << ": " << before << " / " << after;
  }
}

// A code a label cannot carry as it reads (outside printable ASCII, or too long
// to be written on one line) makes no label; the preview shows its error view.
TEST(LabelTest, CodesOutsideCode128MakeNoLabel) {
  const std::string refused[] = {"€12", "é", "12\t34", std::string(81, 'A'), std::string(81, '7'),
                                 std::string(60, 'W')};
  for (const std::string& code : refused) {
    EXPECT_THROW(labelPdf(code, ""), std::invalid_argument) << code;
  }
  EXPECT_TRUE(code128Modules("€12").empty());
  EXPECT_TRUE(code128Modules("é").empty());
  EXPECT_FALSE(code128Modules("A-12 ~").empty());
}

// Text advances by the face's own widths: 13 digits of Helvetica at 14 points
// are 13 x 7.784 wide, not 13 x 8.
TEST_F(DocumentsTest, TextAdvancesAreNotRounded) {
  PdfPages pdf(kLabelWidth, kLabelHeight);
  TextStyle style;
  style.family = "Helvetica";
  style.size = 14;
  const Size size = measureText(pdf.context(), TextBox{"6001234567890", style, -1, Align::Left, 0});
  EXPECT_NEAR(size.width, 13 * 0.556 * 14, 0.02);
  pdf.finish();
}

TEST(A4TemplateTest, ModelColoursBecomeTheAccentTint) {
  const Rgb accent{0.2, 0.1, 0.4};
  const std::string tint = hexRgba(accentTint(accent, 2.5));
  EXPECT_EQ(tint.size(), 9u);
  EXPECT_EQ(tint.substr(7), "ff");
  struct Case {
    std::string svg;
    std::string expected;
  };
  const std::vector<Case> cases{
      {R"(<rect fill="#123456"/>)", R"(<rect fill="#123456"/>)"},
      {"#FF7171 #FF7171 #FF7171", tint + " " + tint + " " + tint},
      {"#ff7171 #FFC000 #ED8587", "#ff7171 " + tint + " " + tint},
  };
  for (const Case& c : cases) EXPECT_EQ(recolourModel(c.svg, accent), c.expected) << c.svg;
  // Tints never darken: black stays black, a light colour goes to white.
  EXPECT_EQ(hexRgba(accentTint(Rgb{0, 0, 0}, 6.5)), "#000000ff");
  EXPECT_EQ(hexRgba(accentTint(Rgb{0.8, 0.8, 0.9}, 3.2)), "#ffffffff");
  EXPECT_EQ(hexRgba(accentTint(Rgb{1, 0, 0}, 1)), "#ff0000ff");
}

A4Theme theme() {
  A4Theme t;
  t.structure = structure();
  t.structure.slogan = "Le bon outil";
  t.structure.factureBottomText = "Banque: 0001 2345";
  t.accent = Rgb{0.26, 0.17, 0.4};
  t.cardColor = Rgb{0.1, 0.1, 0.3};
  t.modelSvg = recolourModel(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="595" height="842"><rect width="595" height="60" fill="#FF7171"/></svg>)",
      t.accent);
  t.formats = formats();
  return t;
}

Facture invoice(int lines) {
  Facture f;
  f.reference = "R-9";
  f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  for (int n = 1; n <= lines; ++n) f.equipements->push_back(item(fmt::format("Vis {}", n), 100, 1, 0.0));
  return f;
}

TEST_F(DocumentsTest, InvoiceTextsTotalsAndStamp) {
  Facture f;
  f.reference = "R-1";
  f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  auto nails = item("Clous", 1000, 3, 0.0);
  nails->unite = "kg";
  nails->codeNPIU = "LOT-5";
  f.equipements->push_back(nails);
  f.equipements->push_back(item("Montage", 5000, 1, 10.0, EquipementType::SERVICE));
  // 3 x 1000 x 1.1 (tax) + 5500 = 8800 before a discount of 300.
  f.montantTotal = 8500;
  f.remise = 300;
  f.montantTotalHt = 8500;
  f.montantMainOeuvre = 5000;
  f.resteApayer = 2500;
  f.factureStatus = FactureStatus::AVANCES;
  f.client = std::make_shared<ClientEmbedded>();
  f.client->nomComplet = "Awa Ndiaye";
  f.client->telephone = "+237 690 11 22 33";
  f.vendeur = std::make_shared<UserAccountEmbedded>();
  f.vendeur->firstName = "Paul";
  f.vendeur->lastName = "Eto";
  const QString pdf = save(facturePdf(theme(), f, price::ratesOf(structure()), {}, DateTime::utc(2025, 1, 1)));
  shoot(pdf, "invoice");
  const QString i = info(pdf);
  EXPECT_EQ(pagesOf(i), 1);
  EXPECT_TRUE(i.contains(QRegularExpression(R"(Page size:\s+595.27\d* x 841.89 pts \(A4\))"))) << i.toStdString();
  EXPECT_TRUE(i.contains(QRegularExpression(R"(Title:\s+Devis/ Facture_R-1\n)"))) << i.toStdString();
  const QString out = text(pdf);
  // Products at their own margins and the service at its selling price.
  expectInOrder(out, {"Quincaillerie Élan, SARL", "Ref: R-1", "lun. 2 juin 2025", "Devis/ Facture", "Le bon outil",
                      "Awa Ndiaye", "+237 690 11 22 33", "Nom", "Qte", "Prix(HT)", "Prix(TTC)", "Total(TTC)", "Clous",
                      "3kg", "1000.00", "1100.00", "3300.00", "LOT-5", "Montage", "1", "5500.00", "5500.00", "5500.00",
                      "Produit/ equipement:", "3300.00 XFA", "Services/ Main Oeuvre:", "5500.00 XFA", "Total (HT):",
                      "8500.00 XFA", "Total (TTC):", "8800.00 XFA", "Remise:", "300.00 XFA", "Reste a payer:",
                      "2500.00 XFA", "Net a payer: 2500.00 XFA", "Vendu par:", "Paul Eto(Vendeur)"});
  // The stamp is turned: its letters are read back without the layout.
  QString stamp = test::runProgram("pdftotext", {"-raw", pdf, "-"});
  stamp.remove(QRegularExpression(R"(\s)"));
  EXPECT_TRUE(stamp.contains("Factureavancée")) << stamp.toStdString();
  expectInOrder(out, {"Vendu par:", "SARL", "NUI - M0423", "NC - RC-77", "BP - 4410"});
  EXPECT_FALSE(out.contains("Page ")) << "a one-page document has no page number";
}

TEST_F(DocumentsTest, PaidInvoiceWithoutClientServicesOrDiscount) {
  Facture f = invoice(2);
  f.montantTotal = 220;
  f.montantTotalHt = 200;
  f.resteApayer = 0;
  f.factureStatus = FactureStatus::PAYE;
  A4Theme t = theme();
  t.structure.societeType.reset();
  t.structure.structureNUI.reset();
  t.structure.boitePostal.reset();
  t.modelSvg = "not a drawing";  // a plain page, the document is still made
  const QString out = text(save(facturePdf(t, f, price::ratesOf(structure()), {}, DateTime::utc(2025, 1, 1))));
  for (const char* absent : {"Services/ Main Oeuvre:", "Remise:", "Reste a payer:", "Net a payer:", "Vendu par:",
                             "NUI - ", " BP - "}) {
    EXPECT_FALSE(out.contains(absent)) << absent;
  }
  expectInOrder(out, {"Quincaillerie Élan,", "Produit/ equipement:", "220.00 XFA", "Total (TTC):", "220.00 XFA",
                      "Total (TTC): 220.00 XFA", "NC - RC-77"});

  // Services alone: no products line, the services at their selling price.
  Facture services;
  services.reference = "S-1";
  services.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  services.equipements->push_back(item("Reparation", 5000, 1, 10.0, EquipementType::SERVICE));
  services.montantTotal = 5500;
  services.montantMainOeuvre = 5000;
  services.factureStatus = FactureStatus::PAYE;
  const QString pdf = save(facturePdf(t, services, price::ratesOf(structure()), {}, DateTime::utc(2025, 1, 1)), "s.pdf");
  const QString serviceText = text(pdf);
  EXPECT_FALSE(serviceText.contains("Produit/ equipement:")) << serviceText.toStdString();
  expectInOrder(serviceText, {"Services/ Main Oeuvre:", "5500.00 XFA", "Total (TTC): 5500.00 XFA"});
  QString stamp = test::runProgram("pdftotext", {"-raw", pdf, "-"});
  stamp.remove(QRegularExpression(R"(\s)"));
  EXPECT_TRUE(stamp.contains("Facturepayée")) << stamp.toStdString();
}

TEST_F(DocumentsTest, MissingLinesGiveOneEmptyRow) {
  Facture f;
  f.reference = "E";
  const QString out = text(save(facturePdf(theme(), f, price::ratesOf(structure()), {}, DateTime::utc(2025, 1, 1))));
  expectInOrder(out, {"Total(TTC)", "0", "0.00", "0.00", "0.00", "Total (HT):"});
}

// The header and footer are on every page; the table head only above the first rows.
TEST_F(DocumentsTest, ManyLinesFlowOntoNumberedPages) {
  Facture f = invoice(300);
  const QString pdf = save(facturePdf(theme(), f, price::ratesOf(structure()), {}, DateTime::utc(2025, 1, 1)));
  const int pages = pagesOf(info(pdf));
  ASSERT_GE(pages, 3);
  for (int page = 1; page <= pages; ++page) {
    const QString out = text(pdf, page);
    expectInOrder(out, {"Ref: R-9", "Devis/ Facture", QString("Page %1/%2").arg(page).arg(pages)});
    EXPECT_EQ(out.contains("Prix(HT)"), page == 1) << "page " << page;
  }
  expectInOrder(text(pdf), {"Vis 1 ", "Vis 2 ", "Vis 300", "Total (HT):"});
}

// A shop's invoice: a client, a seller, a discount and a rest to pay, with `lines` lines.
Facture shopInvoice(int lines) {
  Facture f;
  f.reference = "FAC-2025-000123";
  f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  for (int n = 1; n <= lines; ++n) {
    auto line = item(fmt::format("Ciment CPJ 42.5 sac de 50 kg lot {}", n), 5250, 12, 10.0);
    line->unite = "sac";
    f.equipements->push_back(line);
  }
  f.montantTotal = 76230.0 * lines - 500;
  f.montantTotalHt = 69300.0 * lines;
  f.remise = 500;
  f.resteApayer = 25000;
  f.factureStatus = FactureStatus::AVANCES;
  f.client = std::make_shared<ClientEmbedded>();
  f.client->nomComplet = "Entreprise Batiment Moderne Bonaberi SARL";
  f.client->telephone = "+237 699 12 34 56";
  f.client->email = "contact@batiment-moderne.cm";
  f.vendeur = std::make_shared<UserAccountEmbedded>();
  f.vendeur->firstName = "Awa";
  f.vendeur->lastName = "Ndiaye";
  f.vendeur->role = UserRole::MANAGER;
  return f;
}

// The totals, the amount due, the seller and the stamp close the invoice on the page of its
// last line when they fit there; a short invoice is one page.
TEST_F(DocumentsTest, ClosingBlocksStayOnThePageOfTheLastLine) {
  A4Theme t = theme();
  t.formats.price = [](double amount) { return fmt::format("{:.2f} FCFA", amount); };
  t.structure.adresse = "Immeuble Les Cocotiers, boulevard de la Liberté, Akwa, Douala";
  // With 10 or 12 lines the closing blocks do not fit under them: the last line goes over with
  // them, never the totals alone at the top of a page.
  const struct {
    int lines;
    int pages;
  } cases[] = {{1, 1}, {3, 1}, {10, 2}, {12, 2}, {40, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    const QString pdf = save(facturePdf(t, shopInvoice(c.lines), price::ratesOf(structure()), {},
                                        DateTime::utc(2025, 1, 1)),
                             QString("shop-%1.pdf").arg(c.lines));
    const int pages = pagesOf(info(pdf));
    EXPECT_EQ(pages, c.pages);
    const QString last = text(pdf, pages);
    expectInOrder(last, {"Total (HT):", "Net a payer: 25000.00 FCFA", "Vendu par:",
                         "Awa Ndiaye(Manager)"});
    const QRegularExpression lastLine(QString(R"(lot %1(?!\d))").arg(c.lines));
    EXPECT_TRUE(last.contains(lastLine)) << last.toStdString();
    if (pages > 1) {
      // The page before keeps lines of its own.
      EXPECT_TRUE(text(pdf, pages - 1).contains("lot ")) << "page " << pages - 1;
    }
    EXPECT_EQ(last.contains(QString("Page %1/%1").arg(pages)), pages > 1) << last.toStdString();
    for (int page = 1; page < pages; ++page) {
      EXPECT_FALSE(text(pdf, page).contains("Vendu par:")) << "page " << page;
    }
    // The stamp is on the last page too, above the footer.
    QString stamp = test::runProgram(
        "pdftotext", {"-raw", "-f", QString::number(pages), "-l", QString::number(pages), pdf, "-"});
    stamp.remove(QRegularExpression(R"(\s)"));
    EXPECT_TRUE(stamp.contains("Factureavancée")) << stamp.toStdString();
    if (c.lines == 3) shoot(pdf, "invoice_three_lines");
    if (c.lines == 12) shoot(pdf, "invoice_twelve_lines_last_page", 0, pages);
  }
}

TEST_F(DocumentsTest, PurchaseOrderLinesTotalAndPeople) {
  Commande order;
  order.id = 77;
  order.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  auto bolts = item("Boulons", 1200, 5, std::nullopt);
  bolts->unite = "pc";
  order.equipements->push_back(bolts);
  order.equipements->push_back(std::make_shared<EquipementEmbedded>());
  order.montantTotal = 6000;
  order.fourniseurAccount = std::make_shared<FourniseurEmbedded>();
  order.fourniseurAccount->nom = "Metal Plus";
  order.fourniseurAccount->phone = "+237 677 00 00 01";
  order.userAccount = std::make_shared<UserAccountEmbedded>();
  order.userAccount->firstName = "Ines";
  order.userAccount->lastName = "Bella";
  order.userAccount->role = UserRole::GERANT;
  const QString pdf = save(commandePdf(theme(), order, {}, DateTime::utc(2025, 1, 1)));
  shoot(pdf, "purchase_order");
  EXPECT_TRUE(info(pdf).contains(QRegularExpression(R"(Title:\s+Commande de produits/equipements_CMD_77\n)")));
  expectInOrder(text(pdf), {"Ref: CMD_77", "Commande de produits/equipements", "Metal Plus", "+237 677 00 00 01",
                            "Nom", "Qte", "Prix", "Total", "Boulons", "5pc", "1200.00", "6000.00", "0", "0.00", "0.00",
                            "Total: 6000.00 XFA", "Fait par:", "Ines Bella(Gerant(e))"});

  Commande bare;
  bare.id = 78;
  const QString out = text(save(commandePdf(theme(), bare, {}, DateTime::utc(2025, 1, 1)), "bare.pdf"));
  EXPECT_FALSE(out.contains("Fait par:"));
  EXPECT_FALSE(out.contains("Metal Plus"));
  expectInOrder(out, {"Ref: CMD_78", "Total: 0.00 XFA"});
}

// Space shrinks (to 5 points) to keep the block after it on the page; a block
// kept with the next goes to a new page with it when both fit a page.
TEST(PageFlowTest, SpaceGivesWayAndKeptBlocksMoveTogether) {
  PageSetup setup;
  setup.width = 100;
  setup.height = 100;
  setup.top = 10;
  setup.bottom = 10;
  const auto drawn = [](double height, bool keep = false) {
    return Block{height, [](cairo_t*, double, double, double) {}, keep};
  };
  struct Case {
    const char* name;
    std::vector<FlowItem> items;
    std::vector<std::vector<double>> tops;  // of the drawn blocks, page by page
  };
  const Case cases[] = {
      {"the space shrinks", {drawn(50), gapBlock(20), drawn(25)}, {{10, 65}}},
      {"too little room even so", {drawn(50), gapBlock(20), drawn(28)}, {{10}, {10}}},
      {"kept with the next", {drawn(40), drawn(30, true), gapBlock(20), drawn(15)}, {{10}, {10, 60}}},
      {"not kept", {drawn(40), drawn(30), gapBlock(20), drawn(15)}, {{10, 50}, {10}}},
      {"the two higher than a page", {drawn(10), drawn(60, true), gapBlock(5), drawn(60)}, {{10, 20}, {10}}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<double>> tops;
    for (const auto& page : flowPages(setup, c.items)) {
      tops.emplace_back();
      for (const Placed& placed : page) {
        if (placed.block->draw) tops.back().push_back(placed.y);
      }
    }
    EXPECT_EQ(tops, c.tops) << c.name;
  }
}

// The last row of a table kept with what follows goes over with it rather than leave the
// block alone at the top of a page; the rows before it stay, and so does the title.
TEST(PageFlowTest, TheLastRowGoesOverWithTheBlockAfterIt) {
  PageSetup setup;
  setup.width = 100;
  setup.height = 100;
  setup.top = 10;
  setup.bottom = 10;
  const auto drawn = [](double height, bool keep = false) {
    return Block{height, [](cairo_t*, double, double, double) {}, keep};
  };
  const auto table = [&](int rows, bool titled, bool repeat = false) {
    RowBlock t;
    if (titled) t.title = drawn(5);
    t.repeatTitle = repeat;
    for (int r = 0; r < rows; ++r) t.rows.push_back(drawn(10));
    t.keepLastWithNext = true;
    return t;
  };
  struct Case {
    const char* name;
    std::vector<FlowItem> items;
    std::vector<std::vector<double>> tops;  // of the drawn blocks, page by page
  };
  const Case cases[] = {
      {"the block fits under the rows", {drawn(20), table(3, true), gapBlock(10), drawn(20)},
       {{10, 30, 35, 45, 55, 70}}},
      {"the last row goes over", {drawn(20), table(4, true), gapBlock(10), drawn(20)},
       {{10, 30, 35, 45, 55}, {10, 30}}},
      {"with the title repeated", {drawn(20), table(4, true, true), gapBlock(10), drawn(20)},
       {{10, 30, 35, 45, 55}, {10, 15, 35}}},
      {"the title and a lone row go over", {drawn(50), table(1, true), gapBlock(10), drawn(20)},
       {{10}, {10, 15, 35}}},
      {"and the blocks kept with the next",
       {drawn(20), table(3, true), gapBlock(5), drawn(10, true), gapBlock(5), drawn(20)},
       {{10, 30, 35, 45}, {10, 25, 40}}},
      {"no title: the row alone", {drawn(65), table(1, false), gapBlock(5), drawn(10)}, {{10}, {10, 25}}},
      {"no page holds them all: nothing goes over",
       {table(5, false), gapBlock(5), drawn(30, true), drawn(40)}, {{10, 20, 30, 40, 50}, {10, 40}}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<double>> tops;
    for (const auto& page : flowPages(setup, c.items)) {
      tops.emplace_back();
      for (const Placed& placed : page) {
        if (placed.block->draw) tops.back().push_back(placed.y);
      }
    }
    EXPECT_EQ(tops, c.tops) << c.name;
  }
}

TEST(PageFlowTest, ABlockHigherThanAPageFailsTheDocument) {
  PageSetup setup;
  setup.width = 100;
  setup.height = 100;
  setup.top = 10;
  setup.bottom = 10;
  const auto drawn = [](double height) { return Block{height, [](cairo_t*, double, double, double) {}}; };
  std::vector<FlowItem> items{drawn(50), drawn(70)};
  EXPECT_EQ(flowPages(setup, items).size(), 2u);
  // Space that does not fit ends the page and starts no other.
  items.emplace_back(gapBlock(60));
  EXPECT_EQ(flowPages(setup, items).size(), 2u);
  items.emplace_back(drawn(90));
  EXPECT_THROW(flowPages(setup, items), std::runtime_error);
}

}  // namespace
}  // namespace zelvora::output
