// A purchase order of products bought at prices with more decimals than
// cents: stored and printed, each line is its quantity times the unit price
// shown, and the lines add up to the total, to the cent.
#include <QRegularExpression>
#include <algorithm>

#include "core/clock.h"
#include "domain/prices/price_rules.h"
#include "presentation/core/pdf/template/pdf_template.h"
#include "presentation/gestion_client/contacts_fixture.h"
#include "presentation/gestion_commandes/commande_whatsapp.h"
#include "presentation/gestion_commandes/controllers/gestion_commande_controller.h"
#include "support/run_program.h"
#include "support/run_task.h"

namespace zelvora {
namespace {

class OrderAmountsTest : public test::ContactsFixture {};

TEST_F(OrderAmountsTest, PrintedLinesAddUpToTheStoredTotal) {
  // The unit price is rounded to cents before it is multiplied: 447.1875 shows as 447.19, and 50 x
  // 447.19 = 22359.50, where the unrounded product would give 22359.38. The four lines add up to
  // 45092.34; rounding only the final sum would give 45092.18.
  const struct {
    std::int64_t id;
    double prix;
    std::int64_t quantity;
    const char* line;  // as printed: quantity x the unit price shown
  } products[] = {{201, 447.1875, 50, "22359.50"},
                  {202, 0.125, 9, "1.17"},
                  {203, 1234.5678, 3, "3703.71"},
                  {204, 2718.28182, 7, "19027.96"}};
  Commande order{.fourniseurAccountId = 30,
                 .equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>()};
  for (const auto& p : products) {
    Equipement e{.id = p.id,
                 .structureId = kStructureId,
                 .name = "Produit " + std::to_string(p.id),
                 .prix = p.prix,
                 .equipementType = EquipementType::PRODUIT,
                 .createAt = Clock::now(),
                 .updateAt = Clock::now()};
    db->collection<Equipement>().put(e);
    order.equipements->push_back(std::make_shared<EquipementEmbedded>(commandeLine(e, p.quantity)));
  }
  openPage("/commandes");
  const auto controller = ServiceLocator::instance().find<GestionCommandeController>();
  ASSERT_TRUE(controller);
  // The preview is replaced by one that does nothing and does not run its callback, so the
  // insertion opens no window.
  controller->setPreview([](const Commande&, std::function<void()>) {});
  test::runTask(controller->insertCommande(order, false));
  ASSERT_TRUE(saved());
  const std::vector<Commande> stored = db->collection<Commande>().getAll();
  ASSERT_EQ(stored.size(), 1u);
  // A missing total becomes -1, which passes the cents check but cannot equal the printed sum,
  // since the row pattern accepts no minus sign.
  const double total = stored.front().montantTotal.value_or(-1);
  EXPECT_EQ(total, price::cents(total)) << "stored to the cent";

  const QString pdf = test::runProgram("pdftotext", {"-layout", "-", "-"},
                                       test::runTask(PdfTemplate().buildPdfInvoce(stored.front())));
  // Captures id, quantity, unit price and line amount. Both amounts need exactly two decimals, so
  // a price printed as 447.1875 matches no row.
  const QRegularExpression rowPattern(
      R"(^\s*Produit (\d+)\s+(\d+)\s+(\d+\.\d\d)\s+(\d+\.\d\d)\s*$)",
      QRegularExpression::MultilineOption);
  std::int64_t printed = 0;
  int rows = 0;
  for (auto it = rowPattern.globalMatch(pdf); it.hasNext(); ++rows) {
    const QRegularExpressionMatch m = it.next();
    // Compared as whole cents, so the products and the sum are exact integer arithmetic.
    const std::int64_t line = price::toCents(m.captured(4).toDouble());
    EXPECT_EQ(line, m.captured(2).toLongLong() * price::toCents(m.captured(3).toDouble()))
        << m.captured(0).toStdString();
    const auto p = std::find_if(std::begin(products), std::end(products),
                                [&](const auto& q) { return q.id == m.captured(1).toLongLong(); });
    ASSERT_NE(p, std::end(products));
    EXPECT_EQ(m.captured(4), p->line);
    printed += line;
  }
  // The checks in the loop run only for rows that matched; this count catches a row that is
  // missing or printed in another format.
  EXPECT_EQ(rows, static_cast<int>(std::size(products))) << pdf.toStdString();
  EXPECT_EQ(price::toCents(total), printed);
  // The total may carry group separators, including the two no-break spaces. All but digits and
  // the point are then removed, so "45 092.34" reads as 45092.34; the decimal sign must be a
  // point.
  const QRegularExpressionMatch shown =
      QRegularExpression(R"(Total:\s+([\d .,\x{202f}\x{a0}]+\d))").match(pdf);
  ASSERT_TRUE(shown.hasMatch()) << pdf.toStdString();
  EXPECT_EQ(price::toCents(QString(shown.captured(1)).remove(QRegularExpression(R"([^\d.])")).toDouble()),
            printed);
}

}  // namespace
}  // namespace zelvora
