// The four exports' sheets, written to files and read back with openpyxl.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "output/spreadsheet_exports.h"
#include "support/tz.h"

#ifndef ZELVORA_PYTHON3
// Used when the build names no interpreter. readBack() needs openpyxl in it, and fails the test
// with Python's own message otherwise.
#define ZELVORA_PYTHON3 "/usr/bin/python3"
#endif

namespace zelvora::output {
namespace {

// The workbook as openpyxl sees it: sheet names, the active sheet's title and
// rows, the header cells' fill, font colour and family, and column widths.
QJsonObject readBack(const QString& file) {
  const char* script = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
s = wb.active
head = [c for c in s[1]]
print(json.dumps({
  "sheets": wb.sheetnames,
  "title": s.title,
  "rows": [list(r) for r in s.iter_rows(values_only=True)],
  "fill": [c.fill.fgColor.rgb for c in head],
  "font": [c.font.color.rgb if c.font.color is not None else None for c in head],
  "family": [c.font.name for c in head],
  "widths": [s.column_dimensions[c.column_letter].width for c in head],
}))
)";
  QProcess p;
  p.start(ZELVORA_PYTHON3, {"-c", script, file});
  // False from the wait covers a program that did not start as well as one still running after 30
  // seconds; a non-zero exit code is a Python error.
  if (!p.waitForFinished(30'000) || p.exitCode() != 0) {
    // This marks the test as failed but does not stop it. The caller gets an empty object, whose
    // "rows" reads as an empty array, so the size checks in the tests fail too.
    ADD_FAILURE() << "openpyxl: " << p.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// A row as openpyxl reads it, in compact JSON: an empty text is an empty cell.
std::string row(std::initializer_list<const char*> cells) {
  QJsonArray out;
  // openpyxl gives None for an empty cell, which becomes JSON null, hence the null value here.
  // Only "" is turned into null: " " stays a text, which the products test relies on for a missing
  // supplier.
  for (const char* c : cells) out.append(*c ? QJsonValue(QString::fromUtf8(c)) : QJsonValue());
  return QJsonDocument(out).toJson(QJsonDocument::Compact).toStdString();
}

// The counterpart of row(): both sides become the same compact JSON, so a mismatch prints as two
// readable lines. A value that is not an array gives "[]".
std::string text(const QJsonValue& v) {
  return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact).toStdString();
}

// Each test builds a table from records, and roundTrip() writes it as a workbook and returns what
// openpyxl found in it. Expected rows are then compared through row() and text(), which put both
// sides in one form.
class SpreadsheetExportsTest : public ::testing::Test {
 protected:
  // Writes the table and reads it back.
  QJsonObject roundTrip(const XlsxTable& table) {
    // The name is fixed, so a second round trip in the same test replaces the first workbook.
    const QString file = dir.filePath("export.xlsx");
    std::string error;
    // EXPECT rather than ASSERT, as the function returns a value; after a failed write the
    // read-back reports its own failure.
    EXPECT_TRUE(writeXlsxTable(file.toStdString(), table, &error)) << error;
    return readBack(file);
  }

  // Must stay above "created": members are built in the order they are declared, and the local
  // time below has to be made with this zone in force. Douala is one hour ahead of UTC all year,
  // so 14:07 there is 13:07 UTC.
  test::ScopedTz tz{"Africa/Douala"};
  QTemporaryDir dir;
  const DateTime created = DateTime::local(2024, 3, 5, 14, 7, 9, 120);
};

TEST_F(SpreadsheetExportsTest, CellTexts) {
  struct Case {
    std::string got, want;
  };
  // Plain numbers take the shortest text that reads back as the same double, with at least one
  // decimal. Amounts are rounded to cents first: 447.1875 * 1.1 = 491.90625 gives 491.91. The
  // double nearest to -2.675 lies slightly closer to zero, yet -2.68 is expected, so plain
  // two-decimal formatting, which gives -2.67, would not do. Dates show milliseconds, and six
  // digits only when there are microseconds. In sheet names each forbidden character becomes a
  // hyphen, and the text is cut at 31 characters, not bytes.
  const Case cases[] = {
      {cellText(std::optional<std::int64_t>{}), ""},
      {cellText(std::optional<std::int64_t>{-42}), "-42"},
      {cellText(std::optional<double>{15}), "15.0"},
      {cellText(std::optional<double>{0.1 + 0.2}), "0.30000000000000004"},
      {cellText(std::optional<double>{}), ""},
      // Amounts to the cent, in the same shortest form.
      {amountText(std::optional<double>{0.1 * 3 * 45666.666666666664}), "13700.0"},
      {amountText(std::optional<double>{447.1875 * 1.1}), "491.91"},
      {amountText(std::optional<double>{-2.675}), "-2.68"},
      {amountText(std::optional<double>{0.5}), "0.5"},
      {amountText(std::optional<double>{}), ""},
      {cellText(std::optional<std::string>{}), ""},
      {cellText(std::optional<DateTime>{created}), "2024-03-05 14:07:09.120"},
      // Stored in UTC, shown in local time.
      {cellText(std::optional<DateTime>{created.toUtc()}), "2024-03-05 14:07:09.120"},
      {cellText(std::optional<DateTime>{created.addMicroseconds(5)}), "2024-03-05 14:07:09.120005"},
      {xlsxSheetName("Produits/Services"), "Produits-Services"},
      {xlsxSheetName("a[b]:c*d?e\\f"), "a-b--c-d-e-f"},
      {xlsxSheetName("Éléments et services de la structure"), "Éléments et services de la stru"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(SpreadsheetExportsTest, RowsKeepEachCellsTextInOneBuffer) {
  // add() puts a cell in the row opened last, so addRow() has to come first.
  XlsxRows rows;
  rows.addRow();
  rows.add("Élan");
  rows.add("");
  rows.addRow();  // no cells
  rows.addRow();
  rows.add("/");
  // An empty text at the very end must still count as a cell, otherwise the last row would have
  // one cell instead of two.
  rows.add("");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows.row(0), (std::vector<std::string_view>{"Élan", ""}));
  EXPECT_EQ(rows.cells(1), 0u);
  EXPECT_EQ(rows.row(2), (std::vector<std::string_view>{"/", ""}));
  // The writer's texts end at their NUL.
  EXPECT_STREQ(rows.text(0, 0), "Élan");
  EXPECT_STREQ(rows.text(2, 1), "");
  // Equality goes by content, and the copy has its own: adding a cell to it must make the two
  // differ.
  XlsxRows other = rows;
  EXPECT_EQ(other, rows);
  other.add("x");
  EXPECT_NE(other, rows);
}

TEST_F(SpreadsheetExportsTest, ClientsWithHeaderStyleAndWidths) {
  // The first client has no email and no type, the second no telephone and no date, so the missing
  // values are covered between them.
  Client c{.id = 7, .nomComplet = "Awa Ndiaye", .telephone = "690000000", .createAt = created};
  Client shop{.id = 8, .nomComplet = "Quincaillerie Élan", .email = "elan@example.cm",
              .clientType = ClientType::REVENDEUR};
  const QJsonObject book = roundTrip(clientsTable({c, shop}));
  EXPECT_EQ(book["sheets"].toArray(), QJsonArray({"Clients"}));
  EXPECT_EQ(book["title"].toString(), "Clients");
  const QJsonArray rows = book["rows"].toArray();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(text(rows[0]), row({"REFERENCE", "NOM", "EMAIL", "TELEPHONE", "TYPE", "CREE LE"}));
  // A missing type reads as "Particulier"; every cell is a text.
  EXPECT_EQ(text(rows[1]), row({"7", "Awa Ndiaye", "", "690000000", "Particulier",
                          "2024-03-05 14:07:09.120"}));
  EXPECT_EQ(text(rows[2]), row({"8", "Quincaillerie Élan", "elan@example.cm", "", "Revendeur", ""}));
  // openpyxl gives colours as ARGB, so the leading FF is the alpha and FDFDFE the colour itself.
  for (const QJsonValue& v : book["fill"].toArray()) EXPECT_EQ(v.toString(), "FFFDFDFE");
  for (const QJsonValue& v : book["font"].toArray()) EXPECT_EQ(v.toString(), "FF131313");
  for (const QJsonValue& v : book["family"].toArray()) EXPECT_EQ(v.toString(), "Calibri");
  // Each column as wide as its longest text, and a little more.
  const QJsonArray widths = book["widths"].toArray();
  // 18 characters, though 19 bytes in UTF-8 because of the É.
  EXPECT_GE(widths[1].toDouble(), 18);  // "Quincaillerie Élan"
  EXPECT_GE(widths[5].toDouble(), 23);  // the date
  EXPECT_LT(widths[0].toDouble(), widths[1].toDouble());
}

TEST_F(SpreadsheetExportsTest, EmptyListGivesTheHeaderOnly) {
  const QJsonObject book = roundTrip(clientsTable({}));
  EXPECT_EQ(book["rows"].toArray().size(), 1);
  // Replaces the clients' workbook, which has already been read into "book".
  const QJsonObject users = roundTrip(collaborateursTable({}));
  ASSERT_EQ(users["rows"].toArray().size(), 1);
  EXPECT_EQ(text(users["rows"].toArray()[0]),
            row({"REFERENCE", "NOM", "PRENOM", "ROLE", "CONTACT", "DATE"}));
}

TEST_F(SpreadsheetExportsTest, Collaborateurs) {
  UserAccount manager{.id = 1, .phone = "677000000", .firstName = "Awa", .lastName = "Ndiaye",
                      .role = UserRole::GERANT, .createAt = created};
  // A missing role gives an empty cell, unlike a client's missing type, which has a default text.
  UserAccount noRole{.id = 2, .firstName = "Paul"};
  const QJsonArray rows = roundTrip(collaborateursTable({manager, noRole}))["rows"].toArray();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(text(rows[1]), row({"1", "Awa", "Ndiaye", "Gerant(e)", "677000000", "2024-03-05 14:07:09.120"}));
  EXPECT_EQ(text(rows[2]), row({"2", "Paul", "", "", "", ""}));
}

TEST_F(SpreadsheetExportsTest, ProductsSheetNameSellingPriceAndSupplier) {
  // Name and phone are optional separately, so that a supplier can exist without a phone.
  auto supplier = [](std::optional<std::string> nom, std::optional<std::string> phone) {
    auto f = std::make_shared<FourniseurEmbedded>();
    f->nom = std::move(nom);
    f->phone = std::move(phone);
    return f;
  };
  // No margin of its own, so the 10 % from the rates applies: 100 * 1.10 = 110.
  Equipement noSupplier{.id = 1, .name = "Ecrou", .qteRestante = 12, .nbreArticleVendu = 3,
                        .category = "Quincaillerie", .unite = "pc", .prix = 100,
                        .equipementType = EquipementType::PRODUIT, .createAt = created};
  // Its own margin of 50 % wins over the rates' 10 %: 200 * 1.50 = 300, where the rates would give
  // 220.
  Equipement ownMargin{.id = 2, .fourniseurUserAccount = supplier("Sodeco", "699"),
                       .name = "Vis", .prix = 200, .margeProduit = 50,
                       .equipementType = EquipementType::SERVICE_DIRECT};
  // Without a purchase price the two price cells differ: the first stays empty, the second is
  // computed and reads 0.0.
  Equipement noPhone{.id = 3, .fourniseurUserAccount = supplier("Sodeco", std::nullopt),
                     .name = "Pose"};
  Equipement odd{.id = 4, .name = "Bobine", .prix = 447.1875};
  const QJsonObject book = roundTrip(produitsServicesTable({noSupplier, ownMargin, noPhone, odd},
                                                           price::Rates{.margeProduit = 10}));
  // A workbook does not accept a slash in a sheet name, hence the hyphen.
  EXPECT_EQ(book["sheets"].toArray(), QJsonArray({"Produits-Services"}));
  const QJsonArray rows = book["rows"].toArray();
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(text(rows[0]), row({"REFERENCE", "NOM", "QTE EN STOCK", "DEJA VENDU", "CATEGORY", "UNITE",
                          "PRIX D'ACHAT", "PRIX DE VENTE", "TYPE", "FOURNISSEUR", "DATE"}));
  // The structure's margin on a purchase price of 100, no tax: to the cent.
  EXPECT_EQ(text(rows[1]), row({"1", "Ecrou", "12", "3", "Quincaillerie", "pc", "100.0",
                          "110.0", "Produit", " ", "2024-03-05 14:07:09.120"}));
  EXPECT_EQ(text(rows[2]), row({"2", "Vis", "", "", "", "", "200.0", "300.0", "Service ephemere",
                          "Sodeco (699)", ""}));
  // No price counts as 0; a supplier without phone keeps its parentheses.
  EXPECT_EQ(text(rows[3]), row({"3", "Pose", "", "", "", "", "", "0.0", "", "Sodeco ()", ""}));
  // A purchase price with more decimals: both prices to the cent (491.90625 sells at 491.91).
  EXPECT_EQ(text(rows[4]), row({"4", "Bobine", "", "", "", "", "447.19", "491.91", "", " ", ""}));
}

TEST_F(SpreadsheetExportsTest, FinancesSortedByUpdateWithSlashesForExpenses) {
  // The moment of the export is passed in, so the order of the rows does not depend on the day the
  // test runs.
  const DateTime now = DateTime::local(2024, 6, 1, 12, 0);
  // The discount is set to zero, not missing: it must read "0.0", while the undated invoice below
  // leaves that cell empty.
  Facture invoice{.id = 10, .montantTotal = 10000, .montantTotalHt = 8500, .resteApayer = 4000,
                  .remise = 0, .factureStatus = FactureStatus::AVANCES,
                  .payementType = PayementType::MOBILE,
                  .createAt = DateTime::local(2024, 1, 1), .updateAt = DateTime::local(2024, 5, 2)};
  Facture undated{.id = 11, .montantTotal = 500};
  // Created after the invoice, updated before it: it comes first.
  Depense rent{.id = 20, .depenseType = DepenseType::LOYER,
               .depenseState = DemandeDepenseState::VALIDE, .sommeDepense = 15000,
               .createAt = DateTime::local(2024, 3, 1), .updateAt = DateTime::local(2024, 4, 30)};
  // Dated after "now", so it must come after the undated invoice; with only a date it also shows
  // which cells get a slash and which stay empty.
  Depense bare{.id = 21, .updateAt = DateTime::local(2024, 7, 1)};
  // Invoices and expenses go in as two lists and come out as one, ordered 30 April, 2 May, 1 June
  // (the undated one), 1 July. An order by list or by creation date would put the invoice of
  // January before the rent.
  const QJsonObject book = roundTrip(financesTable({invoice, undated}, {rent, bare}, now));
  EXPECT_EQ(book["sheets"].toArray(), QJsonArray({"Finances"}));
  const QJsonArray rows = book["rows"].toArray();
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(text(rows[0]), row({"REFERENCE", "FLUX", "STATUS", "MONTANT TOTAL HT", "MONTANT TOTAL",
                          "RESTE A PAYER", "REMISE", "TYPE DE PAYEMENT", "MOTIF", "DATE"}));
  EXPECT_EQ(text(rows[1]), row({"20", "SORTIE", "Depense aprouve", "/", "15000.0", "/", "/", "/", "Loye",
                          "2024-04-30 00:00:00.000"}));
  // The date shown is that of the update, 2 May, not the creation on 1 January.
  EXPECT_EQ(text(rows[2]), row({"10", "ENTREE", "Facture avancée", "8500.0", "10000.0", "4000.0", "0.0",
                          "Payement mobile", "Facture", "2024-05-02 00:00:00.000"}));
  // No date counts as the moment of the export: between May and July.
  EXPECT_EQ(text(rows[3]), row({"11", "ENTREE", "", "", "500.0", "", "", "", "Facture", ""}));
  EXPECT_EQ(text(rows[4]), row({"21", "SORTIE", "", "/", "", "/", "/", "/", "", "2024-07-01 00:00:00.000"}));
  // The header style, and each column as wide as its longest text in
  // characters ("Facture avancée": 15, not its 16 bytes) plus two, as stored.
  for (const QJsonValue& v : book["fill"].toArray()) EXPECT_EQ(v.toString(), "FFFDFDFE");
  for (const QJsonValue& v : book["font"].toArray()) EXPECT_EQ(v.toString(), "FF131313");
  for (const QJsonValue& v : book["family"].toArray()) EXPECT_EQ(v.toString(), "Calibri");
  QJsonArray widths;
  // The longest text may be the header or a value: "MONTANT TOTAL HT" gives 16, a date 23. The
  // first column is thus 9 + 2 + 0.7109375 = 11.7109375. That fraction is 91/128, exact in a
  // double, so the widths can be compared for equality.
  for (int chars : {9, 6, 15, 16, 13, 13, 6, 16, 7, 23}) widths.append(chars + 2 + 0.7109375);
  EXPECT_EQ(book["widths"].toArray(), widths);
}

TEST_F(SpreadsheetExportsTest, OddTextsAreCleanedAndEveryRowWritten) {
  // 40000 characters, 80000 bytes in UTF-8. A cell holds at most 32767 UTF-16 units and each é is
  // one, so a cut counted in bytes would leave too few.
  std::string longName;
  for (int i = 0; i < 40000; ++i) longName += "é";
  // The emoji takes two units: 32766 + 2 = 32768. Cutting at 32767 would split the pair, so the
  // whole emoji has to go and 32766 letters remain.
  const std::string edge = std::string(32766, 'a') + "😀";  // one UTF-16 unit too many
  std::vector<Client> clients;
  // Ids run from 0 to 3000. With the header in front, clients[i] is found in rows[i + 1], and
  // there are 3002 rows.
  for (int i = 0; i < 3001; ++i) clients.push_back(Client{.id = i, .nomComplet = "Client"});
  clients[1].nomComplet = longName;
  // U+FFFE and the control characters 01 and 0B are not allowed in XML, and a lone FF byte is not
  // UTF-8. All of them are dropped, while the tab, which XML allows, stays.
  clients[2].nomComplet = "Awa\xEF\xBF\xBE Nd\x01iaye\x0B\xFF\tfin";
  clients[3].nomComplet = edge;
  // Four bytes, 1F and the three of U+FFFF. Nothing is left after cleaning, so the cell must come
  // back empty.
  clients[3].email = std::string("\x1F\xEF\xBF\xBF", 4);
  const QJsonObject book = roundTrip(clientsTable(clients));
  const QJsonArray rows = book["rows"].toArray();
  ASSERT_EQ(rows.size(), 3002);
  EXPECT_EQ(rows[3001].toArray()[0].toString(), "3000");
  const QString shortened = rows[2].toArray()[1].toString();
  EXPECT_EQ(shortened.size(), 32767);
  EXPECT_EQ(shortened, QString(32767, QChar(0xE9)));
  EXPECT_EQ(rows[3].toArray()[1].toString(), "Awa Ndiaye\tfin");
  EXPECT_EQ(rows[4].toArray()[1].toString(), QString(32766, 'a'));
  EXPECT_TRUE(rows[4].toArray()[2].isNull());
  // Hidden files are listed too, so a temporary file left by the writer would show.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"export.xlsx"});
}

TEST_F(SpreadsheetExportsTest, AFailedWriteLeavesNothingBehind) {
  const QString file = dir.filePath("export.xlsx");
  // A good workbook is put in place first, so that the failing write below has something to lose.
  ASSERT_TRUE(writeXlsxTable(file.toStdString(), clientsTable({Client{.id = 1}})));
  std::string error;
  // A table built by hand skips xlsxSheetName(), so the slash reaches the writer and makes it
  // fail.
  EXPECT_FALSE(writeXlsxTable(file.toStdString(), XlsxTable{"a/b", {"X"}, {}}, &error));
  EXPECT_FALSE(error.empty());
  // A new name this time, and no error text asked for: the message is optional, the result is not.
  EXPECT_FALSE(writeXlsxTable(dir.filePath("new.xlsx").toStdString(), XlsxTable{"a/b", {"X"}, {}}));
  // The file written before is whole; no other file was left.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"export.xlsx"});
  // The header and the one client written at the start.
  EXPECT_EQ(readBack(file)["rows"].toArray().size(), 2);
}

TEST_F(SpreadsheetExportsTest, WriteFailuresSayWhy) {
  std::string error;
  // Two causes are tried: a folder that does not exist, then a sheet name that is refused.
  EXPECT_FALSE(writeXlsxTable(dir.filePath("missing/export.xlsx").toStdString(),
                              clientsTable({}), &error));
  EXPECT_FALSE(error.empty());
  // Without this the first message would satisfy the second check as well.
  error.clear();
  EXPECT_FALSE(writeXlsxTable(dir.filePath("bad.xlsx").toStdString(),
                              XlsxTable{"a/b", {"X"}, {}}, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zelvora::output
