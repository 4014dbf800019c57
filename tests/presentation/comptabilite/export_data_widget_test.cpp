// The export menu of the frames: the four exports for every role, a file
// written with its name and read back, the toast that offers to open it, and
// a failed write.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "domain/models/client.h"
#include "infrastructure/dal/services/comptabilite_services.h"
#include "output/spreadsheet_exports.h"
#include "presentation/comptabilite/comptabilite_fixture.h"
#include "presentation/comptabilite/widgets/export_data_widget.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/popover.h"
#include "presentation/core/toast_bar.h"
#include "presentation/core/x_button.h"
#include "presentation/main/frame_slots.h"

namespace zelvora {
namespace {

// Joins the texts of the current toast's labels with '|', so callers test for a fragment with
// contains(). Without a toast the result is empty, which makes a negative check pass as well.
QString toastText() {
  ToastBar* bar = ToastQueue::instance().current();
  if (!bar) return {};
  QStringList texts;
  for (QLabel* l : bar->content()->findChildren<QLabel*>()) texts << l->text();
  return texts.join('|');
}

// The rows of the active sheet of a workbook, one line each, and its title first.
QString sheetText(const QString& file) {
  QProcess p;
  // Reads the file with openpyxl rather than with the project's own code, so a writer error cannot
  // cancel itself out. Empty cells become empty strings. join() accepts only strings, so a numeric
  // cell would make the script fail, and the test with it.
  p.start("/usr/bin/python3",
          {"-c",
           "import sys,openpyxl\ns=openpyxl.load_workbook(sys.argv[1]).active\nprint(s.title)\n"
           "for r in s.iter_rows(values_only=True): print('|'.join(v or '' for v in r))",
           file});
  // The exit code means something only once the process has ended, so the wait of up to 30 s is
  // tested first.
  EXPECT_TRUE(p.waitForFinished(30'000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Sends exports to a temporary folder that is created for each test and removed with it. The
// variable is set before a widget is made, because the widget's directory is expected to equal
// this folder.
class ExportDataWidgetTest : public test::ComptabiliteFixture {
 protected:
  void SetUp() override {
    ComptabiliteFixture::SetUp();
    ASSERT_TRUE(out.isValid());
    qputenv("ZELVORA_EXPORT_DIR", out.path().toUtf8());
  }
  void TearDown() override {
    qunsetenv("ZELVORA_EXPORT_DIR");
    FrameSlots::instance().setExportDataWidget(nullptr);
    ComptabiliteFixture::TearDown();
  }

  ExportDataWidget* makeWidget() {
    auto* icon = new QLabel(QStringLiteral("export"));
    return place(new ExportDataWidget(icon, ExportServices::make()), QSize(40, 40));
  }

  // Opens the menu, lists its button names and closes it again, so that it can be called for one
  // widget after another. If no menu opened it returns early, since going back would then act on
  // something else.
  QStringList offeredButtons(ExportDataWidget* w) {
    w->openMenu();
    QStringList names;
    if (!w->popover()) return names;
    for (XButton* b : w->popover()->findChildren<XButton*>()) names << b->objectName();
    Navigator::instance().backPage();
    return names;
  }

  QTemporaryDir out;
};

TEST_F(ExportDataWidgetTest, EverySignedInUserGetsTheFourExports) {
  // The comparison includes order, so the buttons must appear in exactly this sequence with
  // "cancel" last. "finances" has no trailing underscore, which matches the name of the file it
  // produces.
  const QStringList all{"finances", "produits_services_", "collaborateurs_", "clients_", "cancel"};
  const std::optional<UserRole> roles[] = {UserRole::MANAGER, UserRole::GERANT, UserRole::COMPTABLE,
                                           UserRole::EMPLOYER, std::nullopt};
  // The last entry is a user without any role, who must get the same menu as the others.
  for (const std::optional<UserRole>& role : roles) {
    signIn(role);
    ExportDataWidget* w = makeWidget();
    EXPECT_EQ(offeredButtons(w), all) << (role ? enumName(*role) : "no role");
    // Removed before the second check, so that only the widget in the bar is left for this role.
    // That one needs no delete: it goes with `bar` at the end of each pass.
    delete w;
    // In a top bar the icon shows to every role.
    QWidget bar(window.get());
    auto* row = new QHBoxLayout(&bar);
    auto* inBar = new ExportDataWidget(new QLabel(QStringLiteral("export")), ExportServices::make());
    row->addWidget(inBar);
    bar.show();
    EXPECT_TRUE(inBar->isVisible()) << (role ? enumName(*role) : "no role");
  }
}

TEST_F(ExportDataWidgetTest, TapOpensTheMenuAndAnnulerClosesIt) {
  // Goes through the frame's slot instead of the constructor, to prove that a widget made by the
  // factory works when the icon inside it is clicked.
  FrameSlots::instance().setExportDataWidget(
      [](QWidget* icon) -> QWidget* { return new ExportDataWidget(icon, ExportServices::make()); });
  auto* icon = new QLabel(QStringLiteral("cloud"));
  auto* w = qobject_cast<ExportDataWidget*>(FrameSlots::instance().exportDataWidget(icon));
  ASSERT_NE(w, nullptr);
  place(w, QSize(40, 40));
  QTest::mouseClick(icon, Qt::LeftButton);
  ASSERT_NE(w->popover(), nullptr);
  EXPECT_EQ(w->popover()->panel()->size(), QSize(400, 300));
  XButton* cancel = w->popover()->findChild<XButton*>("cancel");
  ASSERT_NE(cancel, nullptr);
  QTest::mouseClick(cancel, Qt::LeftButton);
  // The menu goes away through the event loop, so the pointer is checked only after the pending
  // events have run.
  test::settle();
  EXPECT_EQ(w->popover(), nullptr);
  EXPECT_EQ(w->directory, out.path());
}

TEST_F(ExportDataWidgetTest, WritesTheFileNamedWithTheMillisecondsAndOffersToOpenIt) {
  store(Client{.id = 5, .nomComplet = "Awa Ndiaye", .createAt = now()});
  // Updated five seconds after the expense below, though both are created at the same time. This
  // decides the order of the finances rows later on: 7, then 6.
  store(Facture{.id = 6, .montantTotal = 100, .createAt = now(), .updateAt = now().addSeconds(5)});
  store(Depense{.id = 7, .sommeDepense = 40, .createAt = now(), .updateAt = now()});
  ExportDataWidget* w = makeWidget();
  w->openMenu();
  // The expected name is built from the fixture's now(), so the export has to use the same clock
  // to the millisecond for the file to be found.
  const QString ms = QString::number(now().millisecondsSinceEpoch());

  test::runTask(w->runExport(ExportDataWidget::Kind::clients));
  test::settle();
  const QString clients = QDir(out.path()).filePath("clients_" + ms + ".xlsx");
  ASSERT_TRUE(QFile::exists(clients)) << QDir(out.path()).entryList().join(',').toStdString();
  EXPECT_EQ(w->popover(), nullptr) << "the menu closes";
  EXPECT_FALSE(AppLoadingOverlay::instance()->isShowing());
  // Sheet title, headers, then one row. The client has no e-mail or phone, which gives the two
  // empty cells, and the type that was not set comes out as "Particulier".
  EXPECT_EQ(sheetText(clients), "Clients\nREFERENCE|NOM|EMAIL|TELEPHONE|TYPE|CREE LE\n"
                                "5|Awa Ndiaye|||Particulier|2024-05-02 10:00:00.000\n");
  QString shown = clients;
  // The toast writes the path with arrows: /tmp/a.xlsx is shown as " -> tmp -> a.xlsx".
  shown.replace('/', " -> ");
  EXPECT_TRUE(toastText().contains("Fichier sauvegardé dans: " + shown)) << toastText().toStdString();
  // A success toast, in the success colour, which can be closed and leaves on its own.
  EXPECT_EQ(ToastQueue::instance().current()->content()->objectName(), "successToast");
  EXPECT_EQ(ToastQueue::instance().current()->background(), CustomToast::kSuccessColor);
  EXPECT_NE(ToastQueue::instance().current()->findChild<QToolButton*>("close"), nullptr);
  EXPECT_EQ(ToastQueue::instance().current()->duration(), CustomToast::kSuccessActionDuration);
  EXPECT_FALSE(toastText().contains("Attention")) << toastText().toStdString();
  XButton* open = ToastQueue::instance().current()->findChild<XButton*>("action");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->label().toUpper(), QStringLiteral("OUVRIR"));
  QTest::mouseClick(open, Qt::LeftButton);
  test::settle();
  // The opener of the fixture records the address instead of starting a program, so the test can
  // compare it with the exported file.
  ASSERT_EQ(urls->opened.size(), 1u);
  EXPECT_EQ(urls->opened[0], QUrl::fromLocalFile(clients));
  EXPECT_EQ(ToastQueue::instance().current(), nullptr) << "the toast closes";

  // No underscore between "finances" and the milliseconds; the expense
  // updated first comes first.
  test::runTask(w->runExport(ExportDataWidget::Kind::finances));
  const QString finances = QDir(out.path()).filePath("finances" + ms + ".xlsx");
  ASSERT_TRUE(QFile::exists(finances));
  const QStringList rows = sheetText(finances).split('\n');
  ASSERT_GE(rows.size(), 4);
  EXPECT_EQ(rows[0], "Finances");
  EXPECT_TRUE(rows[2].startsWith("7|SORTIE|")) << rows[2].toStdString();
  EXPECT_TRUE(rows[3].startsWith("6|ENTREE|")) << rows[3].toStdString();
}

// The finances rows read from the stored fields are those built from the
// records: every kind of value, empty ones, equal change times (in the lists'
// order), a deleted record and another structure's left out.
TEST_F(ExportDataWidgetTest, FinancesRowsFromTheStoredFieldsAreThoseOfTheRecords) {
  const DateTime at = now().addSeconds(-3600);
  // The values are awkward on purpose: a rest of 0.004 is less than a cent, and invoice 3 has a
  // total of negative zero. Both ways of building the rows must write them alike.
  store(Facture{.id = 1, .montantTotal = 1500.5, .montantTotalHt = 1271.61, .resteApayer = 0.004,
                .remise = 10, .factureStatus = FactureStatus::AVANCES,
                .payementType = PayementType::MOBILE, .createAt = at});
  store(Facture{.id = 2, .createAt = at});  // nothing but its id and times
  store(Facture{.id = 3, .montantTotal = -0.0, .factureStatus = FactureStatus::PAYE, .createAt = at,
                .updateAt = at.addSeconds(60)});
  store(Facture{.id = 4, .montantTotal = 99, .deleteAt = at, .createAt = at});
  // Belongs to the next structure id, so it must be missing from both tables. It is put straight
  // into the collection, as is the undated invoice further down.
  Facture other{.id = 5, .structureId = kStructureId + 1, .montantTotal = 7, .createAt = at,
                .updateAt = at};
  db->collection<Facture>().put(other);
  store(Depense{.id = 6, .depenseType = DepenseType::LOYER,
                .depenseState = DemandeDepenseState::VALIDE, .sommeDepense = 250.25, .createAt = at});
  store(Depense{.id = 7, .createAt = at.addSeconds(-1)});
  Facture undated{.id = 8, .structureId = kStructureId, .montantTotal = 3};
  db->collection<Facture>().put(undated);

  ComptabiliteServices services;
  const auto entries = test::runTask(services.getFinanceEntries());
  const auto factures = test::runTask(services.facture->findAllFactures());
  const auto depenses = test::runTask(services.depense->findAllDepenses());
  const output::XlsxTable fromFields = output::financesTable(entries, now());
  // Both tables get the same now(), because an entry without a date is placed by it. A difference
  // there would show up as a difference in the rows.
  const output::XlsxTable fromRecords = output::financesTable(factures, depenses, now());
  EXPECT_EQ(fromFields.headers, fromRecords.headers);
  // Eight records are stored; the deleted invoice 4 and the other structure's invoice 5 drop out.
  // The exact count also keeps the comparison below from passing on two empty tables.
  ASSERT_EQ(fromFields.rows.size(), 6u);
  EXPECT_EQ(fromFields.rows, fromRecords.rows);
  // Expense 7 is dated one second before the others, so it leads. Invoice 8 counts as now, an hour
  // after them, and closes the list.
  EXPECT_EQ(fromFields.rows.cell(0, 0), "7");
  EXPECT_EQ(fromFields.rows.cell(5, 0), "8") << "no date: counted as now";
}

TEST_F(ExportDataWidgetTest, OpeningRefusedOrFailedSaysSo) {
  ExportDataWidget* w = makeWidget();
  // The export itself still succeeds; only opening a file address is refused. The failure
  // therefore appears after the click on the toast's action.
  urls->refusedSchemes.insert("file");
  test::runTask(w->runExport(ExportDataWidget::Kind::collaborateurs));
  XButton* open = ToastQueue::instance().current()->findChild<XButton*>("action");
  ASSERT_NE(open, nullptr);
  QTest::mouseClick(open, Qt::LeftButton);
  test::settle();
  EXPECT_TRUE(urls->opened.empty());
  Navigator::instance().back();  // the warning stays until closed; the error follows
  test::settle();
  // The error gives the plain path with its slashes, unlike the success toast with its arrows.
  // Only the folder part is compared, as the file name follows it.
  EXPECT_TRUE(toastText().contains("Desole mais nous ne pouvons acceder a: " + out.path()))
      << toastText().toStdString();
}

TEST_F(ExportDataWidgetTest, AFailedWriteShowsTheErrorAndLeavesNothingOnScreen) {
  // A file where the folder should be.
  const QString blocker = QDir(out.path()).filePath("blocked");
  // Creates an empty file at that path. No folder can be made and nothing written beneath a
  // regular file, whatever rights the test runs with, so the export is sure to fail.
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ExportDataWidget* w = makeWidget();
  // Overrides the folder taken from the environment, for this widget alone.
  w->directory = blocker;
  w->openMenu();
  test::runTask(w->runExport(ExportDataWidget::Kind::clients));
  test::settle();
  // After a failure the overlay and the menu must be gone just as after a success, or the user
  // could not go on. Only the error toast may remain, with no message of a saved file.
  EXPECT_FALSE(AppLoadingOverlay::instance()->isShowing());
  EXPECT_EQ(w->popover(), nullptr);
  EXPECT_TRUE(CustomToast::errorToastOpen());
  EXPECT_FALSE(toastText().contains("Fichier sauvegardé")) << toastText().toStdString();
}

}  // namespace
}  // namespace zelvora
