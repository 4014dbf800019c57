// An invoice made at the point of sale, viewed after the structure's margin
// and tax rate changed: the card, the ticket, the A4 invoice and the finances
// export show it as it was sold.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

#include "core/number_text.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "output/spreadsheet_exports.h"
#include "presentation/core/components/facture_card.h"
#include "presentation/core/pdf/template/pdf_template.h"
#include "presentation/vente/vente_fixture.h"
#include "support/run_task.h"
#include "support/run_program.h"

namespace zelvora::test {
namespace {

QString soldInvoiceText(const QByteArray& pdf) {
  return runProgram("pdftotext", {"-layout", "-", "-"}, pdf);
}

class SoldInvoiceTest : public VenteFixture {
 protected:
  // An amount as printed ("983.81", "983.81 XFA"), in cents.
  static std::int64_t centsOf(const QString& text) {
    return price::toCents(QString(text).remove(QRegularExpression(R"([^\d.])")).toDouble());
  }
  // The rows of an A4 invoice whose lines are named "Article <id>": name,
  // quantity, unit price before tax, with tax, line total.
  static std::vector<QRegularExpressionMatch> a4Rows(const QString& a4) {
    static const QRegularExpression row(
        R"(^\s*Article (\d+)\s+(\d+)\s+(\d+\.\d\d)\s+(\d+\.\d\d)\s+(\d+\.\d\d)\s*$)",
        QRegularExpression::MultilineOption);
    std::vector<QRegularExpressionMatch> rows;
    for (auto it = row.globalMatch(a4); it.hasNext();) rows.push_back(it.next());
    return rows;
  }
  // The A4 invoice's "Total (TTC):", in cents; none when it is not printed.
  static std::optional<std::int64_t> a4Total(const QString& a4) {
    const QRegularExpressionMatch total =
        QRegularExpression(R"(Total \(TTC\):\s+([\d .,\x{202f}\x{a0}]+\d))").match(a4);
    if (!total.hasMatch()) return std::nullopt;
    return centsOf(total.captured(1));
  }

  // The finances export of one invoice, written and read back with openpyxl.
  QJsonArray financesSheet(const Facture& facture) {
    const std::string file = (dir.path() / "finances.xlsx").string();
    std::string error;
    if (!output::writeXlsxTable(file, output::financesTable({facture}, {}, Clock::now()), &error)) {
      ADD_FAILURE() << error;
      return {};
    }
    const QString json = runProgram(
        "/usr/bin/python3",
        {"-c",
         "import json, sys, openpyxl\n"
         "s = openpyxl.load_workbook(sys.argv[1]).active\n"
         "print(json.dumps([list(r) for r in s.iter_rows(values_only=True)]))\n",
         QString::fromStdString(file)});
    return QJsonDocument::fromJson(json.toUtf8()).array();
  }
};

TEST_F(SoldInvoiceTest, AnOldInvoiceKeepsTheRatesItWasSoldAt) {
  Structure& structure = *state->currentStructure;
  structure.margeProduit = 10.0;
  structure.tva = 18.0;
  stored(1, 1000, 5);
  load();
  ASSERT_TRUE(runTask(vente->changeSelection(catalogueItem(1), 2)));
  vente->reglementField.setText("2596");
  const std::optional<Facture> sold = runTask(vente->saveCurrentDevis0(false, false, false));
  ASSERT_TRUE(sold);
  std::vector<Facture> all = storedFactures();
  ASSERT_EQ(all.size(), 1u);
  Facture facture = all.front();
  EXPECT_EQ(price::toCents(facture.montantTotal.value_or(0)), 259600);
  ASSERT_TRUE(facture.equipements && facture.equipements->size() == 1);
  // The line carries the margin it was sold at.
  EXPECT_EQ(facture.equipements->front()->margeProduit, 10.0);

  structure.margeProduit = 20.0;
  structure.tva = 0.0;
  // A Wednesday: French short day names end with their own dot.
  facture.createAt = DateTime::local(2024, 3, 13, 10, 30);

  const std::vector<FactureCard::LineTexts> rows = FactureCard::lineTexts(facture);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][2], "1100.00");
  EXPECT_EQ(rows[0][3], "1298.00");
  EXPECT_EQ(rows[0][4], "2596.00");

  const QString ticket = soldInvoiceText(runTask(PdfTemplate().buildPdfFactureMini(facture)));
  for (const char* part : {"1298.0", "2596.0", "18.0 %", "mer. 13 mars 2024"}) {
    EXPECT_TRUE(ticket.contains(part)) << part << "\n" << ticket.toStdString();
  }
  EXPECT_FALSE(ticket.contains("1200.0")) << ticket.toStdString();

  const QString a4 = soldInvoiceText(runTask(PdfTemplate().buildPdfDevis(facture)));
  for (const char* part : {"1100.00", "1298.00", "2596.00", "mer. 13 mars 2024"}) {
    EXPECT_TRUE(a4.contains(part)) << part << "\n" << a4.toStdString();
  }
  EXPECT_FALSE(a4.contains("2400.00")) << a4.toStdString();
  const QRegularExpression doubleDot(R"(\b(lun|mar|mer|jeu|ven|sam|dim)\.\.)");
  EXPECT_FALSE(ticket.contains(doubleDot));
  EXPECT_FALSE(a4.contains(doubleDot));

  // The finances export, read back with openpyxl, gives the stored amounts.
  const QJsonArray sheet = financesSheet(facture);
  ASSERT_EQ(sheet.size(), 2);
  const QJsonArray row = sheet[1].toArray();
  EXPECT_TRUE(row[3].toString().startsWith("2200")) << row[3].toString().toStdString();  // MONTANT TOTAL HT
  EXPECT_TRUE(row[4].toString().startsWith("2596")) << row[4].toString().toStdString();  // MONTANT TOTAL
}

// Prices with more decimals than cents, through the cart, the checkout, the
// printed A4 invoice and the finances export: every line is its unit price
// times its quantity, and the lines add up to the total, to the cent.
TEST_F(SoldInvoiceTest, LinesAddUpToTheTotalToTheCent) {
  // 447.1875 at a margin of 10 is 491.90625 a unit: 491.91, two units 983.82.
  const struct {
    std::int64_t id;
    double prix;
    std::int64_t quantity;
    EquipementType type;
  } articles[] = {{8101, 447.1875, 2, EquipementType::PRODUIT},
                  {8102, 1234.5678, 3, EquipementType::PRODUIT},
                  {8103, 99.995, 7, EquipementType::SERVICE},
                  {8104, 0.125, 9, EquipementType::PRODUIT},
                  {8105, 3333.3333, 1, EquipementType::PRODUIT},
                  {8106, 2718.2818, 4, EquipementType::PRODUIT}};
  for (const auto& a : articles) stored(a.id, a.prix, 20, a.type);
  load();
  for (const auto& a : articles) {
    ASSERT_TRUE(runTask(vente->changeSelection(catalogueItem(a.id), a.quantity))) << a.id;
  }

  // The cart: unit prices to the cent, each line their multiple, the total their sum.
  using Prices = EquipementServices;
  std::int64_t linesCents = 0;
  ASSERT_EQ(vente->panier.size(), std::size(articles));
  for (const Equipement& line : vente->panier) {
    const std::int64_t unit = price::toCents(Prices::getProduitPriseWithTva(line));
    const std::int64_t total = price::toCents(Prices::getSelectedProduitPriseWithTva(line));
    EXPECT_EQ(total, unit * line.qteSelectionne.value_or(0)) << *line.id;
    EXPECT_EQ(Prices::getProduitPrise(line), price::cents(Prices::getProduitPrise(line))) << *line.id;
    if (line.id == 8101) {
      EXPECT_EQ(price::toCents(Prices::getProduitPrise(line)), 49191);
    }
    linesCents += total;
  }
  EXPECT_EQ(price::toCents(vente->computeFacture()), linesCents);

  vente->reglementField.setText("100000");
  ASSERT_TRUE(runTask(vente->saveCurrentDevis0(false, false, false)));
  std::vector<Facture> all = storedFactures();
  ASSERT_EQ(all.size(), 1u);
  const Facture facture = all.front();
  // Stored to the cent, without binary noise.
  for (const double stored : {*facture.montantTotal, *facture.montantTotalHt,
                              *facture.montantMainOeuvre, *facture.montantMargeMateriel,
                              *facture.resteApayer, *facture.montantRemis}) {
    EXPECT_EQ(stored, price::cents(stored));
  }
  EXPECT_EQ(price::toCents(*facture.montantTotal), linesCents);

  // The printed lines, read back: quantity x unit price with tax = line total;
  // their sum is the printed total.
  const QString a4 = soldInvoiceText(runTask(PdfTemplate().buildPdfDevis(facture)));
  std::int64_t printed = 0;
  const std::vector<QRegularExpressionMatch> rows = a4Rows(a4);
  for (const QRegularExpressionMatch& m : rows) {
    EXPECT_EQ(centsOf(m.captured(5)), m.captured(2).toLongLong() * centsOf(m.captured(4)))
        << m.captured(0).toStdString();
    printed += centsOf(m.captured(5));
  }
  EXPECT_EQ(rows.size(), std::size(articles)) << a4.toStdString();
  EXPECT_TRUE(a4.contains("491.91")) << a4.toStdString();
  ASSERT_TRUE(a4Total(a4)) << a4.toStdString();
  EXPECT_EQ(*a4Total(a4), printed);
  EXPECT_EQ(printed, linesCents);

  // The finances export, read back with openpyxl: the total to the cent.
  const QJsonArray sheet = financesSheet(facture);
  ASSERT_EQ(sheet.size(), 2);
  const QString exported = sheet[1].toArray()[4].toString();  // MONTANT TOTAL
  EXPECT_EQ(exported.toStdString(), doubleToText(static_cast<double>(linesCents) / 100));
}

// What a sale stores is what its pages and documents show, to the cent: the
// material margin is the amount before tax less the cost, a quote's labour
// its service lines as printed, the amount received the cents typed.
TEST_F(SoldInvoiceTest, StoredAmountsAreThoseTheDocumentsPrint) {
  // 447.1875 at the structure's 10 %: 491.91 a unit before tax.
  const struct {
    std::int64_t id;
    std::int64_t units;
    std::int64_t marginCents;
  } margins[] = {{8201, 1, 4472}, {8202, 100, 447225}, {8203, 1000, 4472250}};
  for (const auto& c : margins) stored(c.id, 447.1875, 5000);
  Equipement service = stored(8301, 2500.555, 0, EquipementType::SERVICE);
  service.margeProduit = 0.0;
  db->collection<Equipement>().put(service);
  stored(8401, 1000, 5);
  load();
  const auto sell = [&](std::int64_t id, std::int64_t units, bool quote) -> std::optional<Facture> {
    if (!runTask(vente->changeSelection(catalogueItem(id), units))) return std::nullopt;
    if (!runTask(vente->saveCurrentDevis0(quote, quote, false))) return std::nullopt;
    for (const Facture& f : storedFactures()) {
      if (f.equipements && f.equipements->front()->id == id) return f;
    }
    return std::nullopt;
  };

  for (const auto& c : margins) {
    const std::optional<Facture> f = sell(c.id, c.units, false);
    ASSERT_TRUE(f) << c.units << " " << refusal().toStdString();
    EXPECT_EQ(price::toCents(*f->montantTotalHt), 49191 * c.units) << c.units;
    EXPECT_EQ(price::toCents(*f->montantMargeMateriel),
              price::toCents(*f->montantTotalHt) - price::toCents(c.units * 447.1875))
        << c.units;
    EXPECT_EQ(price::toCents(*f->montantMargeMateriel), c.marginCents) << c.units;
  }

  // A quote of 3 units of a service at 2500.555: its line prints 3 x 2500.56.
  const std::optional<Facture> quote = sell(8301, 3, true);
  ASSERT_TRUE(quote) << refusal().toStdString();
  EXPECT_EQ(*quote->montantMainOeuvre, 7501.68);
  const QString a4 = soldInvoiceText(runTask(PdfTemplate().buildPdfDevis(*quote)));
  const std::vector<QRegularExpressionMatch> rows = a4Rows(a4);
  ASSERT_EQ(rows.size(), 1u) << a4.toStdString();
  EXPECT_EQ(rows[0].captured(4), "2500.56");
  EXPECT_EQ(centsOf(rows[0].captured(5)), price::toCents(*quote->montantMainOeuvre));

  // An amount received typed with more decimals than cents.
  ASSERT_TRUE(runTask(vente->changeSelection(catalogueItem(8401), 1)));
  vente->reglementField.setText("5000.005");
  ASSERT_TRUE(runTask(vente->saveCurrentDevis0(false, false, false))) << refusal().toStdString();
  std::optional<Facture> paid;
  for (const Facture& f : storedFactures()) {
    if (f.equipements->front()->id == 8401) paid = f;
  }
  ASSERT_TRUE(paid);
  EXPECT_EQ(*paid->montantRecu, 5000.01);
  EXPECT_EQ(*paid->payementHistorie->front()->montantPaye, 5000.01);
  EXPECT_EQ(*paid->montantRemis, 3688.26);  // 5000.01 - 1311.75
}

// Invoices stored with amounts not to the cent, by an earlier version or by
// another device of the shop: reprinted, their lines add up to the total
// printed, which is the stored one, and the rate printed is the sale's.
TEST_F(SoldInvoiceTest, AnInvoiceStoredUnroundedReprintsItsOwnTotal) {
  struct Article {
    double prix;
    std::int64_t units;
  };
  const struct {
    const char* what;
    std::vector<Article> articles;
    double tva;
    const char* rate;
  } cases[] = {
      {"2 x 447.1875 at 10 %: 983.8125", {{447.1875, 2}}, 0, "0.0 %"},
      {"three lines, taxed", {{447.1875, 2}, {1234.5678, 3}, {0.125, 7}}, 19.25, "19.25 %"},
  };
  std::int64_t id = 9100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Facture f{.id = ++id, .structureId = kStructureId, .reference = "OLD" + std::to_string(id)};
    f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
    double total = 0;
    double beforeTax = 0;
    for (std::size_t i = 0; i < c.articles.size(); ++i) {
      // Stored without the line's margin, as earlier versions did.
      f.equipements->push_back(std::make_shared<EquipementEmbedded>(
          EquipementEmbedded{.id = 8500 + static_cast<std::int64_t>(i),
                             .name = "Article " + std::to_string(8500 + i),
                             .qteSelectionne = c.articles[i].units,
                             .prix = c.articles[i].prix,
                             .equipementType = EquipementType::PRODUIT}));
      const double line = static_cast<double>(c.articles[i].units) * c.articles[i].prix * 1.1;
      beforeTax += line;
      total += line * (1 + c.tva / 100);
    }
    f.montantTotal = total;
    f.montantTotalHt = beforeTax;
    f.resteApayer = 0.0;
    f.remise = 0.0;
    f.factureStatus = FactureStatus::PAYE;
    db->collection<Facture>().put(f);
    const std::optional<Facture> read = db->collection<Facture>().get(*f.id);
    ASSERT_TRUE(read);
    const std::int64_t stored = price::toCents(*read->montantTotal);

    const QString a4 = soldInvoiceText(runTask(PdfTemplate().buildPdfDevis(*read)));
    std::int64_t printed = 0;
    const std::vector<QRegularExpressionMatch> rows = a4Rows(a4);
    for (const QRegularExpressionMatch& m : rows) printed += centsOf(m.captured(5));
    EXPECT_EQ(rows.size(), c.articles.size()) << a4.toStdString();
    ASSERT_TRUE(a4Total(a4)) << a4.toStdString();
    EXPECT_EQ(*a4Total(a4), stored);
    EXPECT_EQ(printed, stored) << a4.toStdString();

    std::int64_t onCard = 0;
    for (const FactureCard::LineTexts& row : FactureCard::lineTexts(*read)) onCard += centsOf(row[4]);
    EXPECT_EQ(onCard, stored);

    const QString ticket = soldInvoiceText(runTask(PdfTemplate().buildPdfFactureMini(*read)));
    EXPECT_TRUE(ticket.contains(QRegularExpression(QStringLiteral(R"(Tax:\s+)") +
                                                   QRegularExpression::escape(c.rate))))
        << ticket.toStdString();
  }
  EXPECT_EQ(price::toCents(*db->collection<Facture>().get(9101)->montantTotal), 98381);
}

// A sale reprinted on the device that made it, after the structure's rate
// changed, states the rate it was priced with and prints its own lines,
// however many rates its figures fit; the same figures under an invoice this
// device kept nothing for (made on another) state the rate they tell, or the
// rates that fit.
TEST_F(SoldInvoiceTest, AReprintOnTheDeviceOfTheSaleStatesTheSalesOwnRate) {
  Structure& structure = *state->currentStructure;
  structure.margeProduit = 0.0;
  const struct {
    const char* what;
    std::vector<std::pair<double, std::int64_t>> articles;  // price, units
    std::vector<QString> lines;                             // line totals, as sold
    const char* elsewhere;                                  // "Tax:" without the kept rates
  } sales[] = {
      // 7.00 at 15.251 %: 8.07, as every rate from 15.22 % to 15.35 % gives.
      {"1 Bonbon", {{7.00, 1}}, {"8.07"}, "15.22 - 15.35 %"},
      // 15.25 % gives 1551.92 back too, unrounded: 1422.84 + 104.88 + 24.20.
      {"three lines", {{1234.57, 1}, {13, 7}, {7, 3}}, {"1422.85", "104.86", "24.21"}, "15.25 %"},
  };
  std::int64_t id = 8700;
  for (const auto& sale : sales) {
    for (const auto& article : sale.articles) stored(++id, article.first, 100);
  }
  load();
  id = 8700;
  for (const auto& sale : sales) {
    SCOPED_TRACE(sale.what);
    structure.tva = 15.251;
    for (const auto& [prix, units] : sale.articles) {
      ASSERT_TRUE(runTask(vente->changeSelection(catalogueItem(++id), units)));
    }
    vente->reglementField.setText("5000");
    const std::optional<Facture> sold = runTask(vente->saveCurrentDevis0(false, false, false));
    ASSERT_TRUE(sold && sold->id) << refusal().toStdString();
    structure.tva = 19.25;
    const Facture facture = *db->collection<Facture>().get(*sold->id);

    const QString ticket = soldInvoiceText(runTask(PdfTemplate().buildPdfFactureMini(facture)));
    EXPECT_TRUE(ticket.contains(QRegularExpression(R"(Tax:\s+15\.251 %)"))) << ticket.toStdString();
    const QString a4 = soldInvoiceText(runTask(PdfTemplate().buildPdfDevis(facture)));
    // The cart's order is not the catalogue's.
    QStringList card;
    for (const FactureCard::LineTexts& row : FactureCard::lineTexts(facture)) card << row[4];
    QStringList lines(sale.lines.begin(), sale.lines.end());
    card.sort();
    lines.sort();
    EXPECT_EQ(card, lines);
    for (const QString& line : sale.lines) {
      EXPECT_TRUE(ticket.contains(line)) << line.toStdString() << "\n" << ticket.toStdString();
      EXPECT_TRUE(a4.contains(line)) << line.toStdString() << "\n" << a4.toStdString();
    }

    Facture elsewhere = facture;
    elsewhere.id = *facture.id + 1'000'000;
    const QString reprint = soldInvoiceText(runTask(PdfTemplate().buildPdfFactureMini(elsewhere)));
    EXPECT_TRUE(reprint.contains(QRegularExpression(QStringLiteral(R"(Tax:\s+)") +
                                                    QRegularExpression::escape(sale.elsewhere))))
        << reprint.toStdString();
  }
}

}  // namespace
}  // namespace zelvora::test
