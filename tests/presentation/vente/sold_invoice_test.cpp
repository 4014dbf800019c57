// An invoice made at the point of sale, viewed after the structure's margin
// and tax rate changed: the card, the ticket, the A4 invoice and the finances
// export show it as it was sold.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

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

class SoldInvoiceTest : public VenteFixture {};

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
  const std::string file = (dir.path() / "finances.xlsx").string();
  std::string error;
  ASSERT_TRUE(output::writeXlsxTable(file, output::financesTable({facture}, {}, Clock::now()),
                                     &error))
      << error;
  const QString json = runProgram(
      "/usr/bin/python3",
      {"-c",
       "import json, sys, openpyxl\n"
       "s = openpyxl.load_workbook(sys.argv[1]).active\n"
       "print(json.dumps([list(r) for r in s.iter_rows(values_only=True)]))\n",
       QString::fromStdString(file)});
  const QJsonArray sheet = QJsonDocument::fromJson(json.toUtf8()).array();
  ASSERT_EQ(sheet.size(), 2) << json.toStdString();
  const QJsonArray row = sheet[1].toArray();
  EXPECT_TRUE(row[3].toString().startsWith("2200")) << json.toStdString();  // MONTANT TOTAL HT
  EXPECT_TRUE(row[4].toString().startsWith("2596")) << json.toStdString();  // MONTANT TOTAL
}

}  // namespace
}  // namespace zelvora::test
