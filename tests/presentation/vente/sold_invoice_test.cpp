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
  const QRegularExpression rowPattern(
      R"(^\s*Article (\d+)\s+(\d+)\s+(\d+\.\d\d)\s+(\d+\.\d\d)\s+(\d+\.\d\d)\s*$)",
      QRegularExpression::MultilineOption);
  const auto cents = [](const QString& text) {
    return price::toCents(QString(text).remove(QRegularExpression(R"([^\d.])")).toDouble());
  };
  std::int64_t printed = 0;
  int rows = 0;
  for (auto it = rowPattern.globalMatch(a4); it.hasNext(); ++rows) {
    const QRegularExpressionMatch m = it.next();
    EXPECT_EQ(cents(m.captured(5)), m.captured(2).toLongLong() * cents(m.captured(4)))
        << m.captured(0).toStdString();
    printed += cents(m.captured(5));
  }
  EXPECT_EQ(rows, static_cast<int>(std::size(articles))) << a4.toStdString();
  EXPECT_TRUE(a4.contains("491.91")) << a4.toStdString();
  const QRegularExpressionMatch total =
      QRegularExpression(R"(Total \(TTC\):\s+([\d .,\x{202f}\x{a0}]+\d))").match(a4);
  ASSERT_TRUE(total.hasMatch()) << a4.toStdString();
  EXPECT_EQ(cents(total.captured(1)), printed) << total.captured(0).toStdString();
  EXPECT_EQ(printed, linesCents);

  // The finances export, read back with openpyxl: the total to the cent.
  const QJsonArray sheet = financesSheet(facture);
  ASSERT_EQ(sheet.size(), 2);
  const QString exported = sheet[1].toArray()[4].toString();  // MONTANT TOTAL
  EXPECT_EQ(exported.toStdString(), doubleToText(static_cast<double>(linesCents) / 100));
}

}  // namespace
}  // namespace zelvora::test
