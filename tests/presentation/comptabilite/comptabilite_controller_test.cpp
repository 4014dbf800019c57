// The accounting controller: period starts, the figures of a period and a
// collaborator over a small set of stored records, stock classes, today's
// agenda and attendance.
#include <gtest/gtest.h>

#include <QColor>
#include <algorithm>
#include <cmath>

#include "infrastructure/dal/store_changes.h"
#include "presentation/comptabilite/comptabilite_fixture.h"
#include "presentation/comptabilite/widgets/stock_stats_details.h"
#include "presentation/core/period_filter.h"
#include "presentation/core/stat_card.h"

namespace zelvora {
namespace {

using test::ScopedTz;

// A record without an id is listed as 0 and not skipped, so it makes a comparison with the
// expected ids fail.
std::vector<std::int64_t> ids(const auto& list) {
  std::vector<std::int64_t> out;
  for (const auto& r : list) out.push_back(r.id.value_or(0));
  return out;
}

// Cards are picked by position: 0 receipts, 1 expenses, 2 profit, 3 unpaid. The cards must exist,
// so call it after a load and not after a logout, which empties them.
double somme(const ComptabiliteController& c, std::size_t card) {
  return c.statCards[card].value(QStringLiteral("somme")).toDouble();
}

QString description(const ComptabiliteController& c, std::size_t card) {
  return c.statCards[card].value(QStringLiteral("description")).toString();
}

// Runs in Paris time because one case needs a zone with summer time. The ids run from 0 to 4:
// today, week, month, year, since the beginning.
TEST(PeriodFilterTest, StartOfEachPeriod) {
  ScopedTz tz("Europe/Paris");
  const auto at = [](int y, int mo, int d, int h = 0, int mi = 0) {
    return DateTime::local(y, mo, d, h, mi);
  };
  struct Case {
    const char* what;
    DateTime now;
    int id;
    DateTime start;
  };
  // Weeks begin on Monday and may cross a month or a year: Thursday 2 May 2024 goes back three
  // days to 29 April, and Thursday 2 January 2025 goes back to 30 December 2024. On Sunday 31
  // March 2024 the clocks go forward, so six times 24 hours before noon is 11:00 on 25 March; the
  // start must still be that day's midnight.
  const Case cases[] = {
      {"today", at(2024, 5, 2, 15, 30), 0, at(2024, 5, 2)},
      {"Thursday: Monday of the week", at(2024, 5, 2, 15, 30), 1, at(2024, 4, 29)},
      {"Monday: today", at(2024, 4, 29, 8), 1, at(2024, 4, 29)},
      {"Sunday: six days before", at(2024, 5, 5, 23, 59), 1, at(2024, 4, 29)},
      {"week begun last year", at(2025, 1, 2, 9), 1, at(2024, 12, 30)},
      {"month", at(2024, 5, 2, 15, 30), 2, at(2024, 5, 1)},
      {"1st of the month: today", at(2024, 5, 1, 7), 2, at(2024, 5, 1)},
      {"year", at(2024, 5, 2, 15, 30), 3, at(2024, 1, 1)},
      {"1 January: today", at(2024, 1, 1, 7), 3, at(2024, 1, 1)},
      {"1 January, month", at(2024, 1, 1, 7), 2, at(2024, 1, 1)},
      {"summer time changes within the week", at(2024, 3, 31, 12), 1, at(2024, 3, 25)},
      {"since the beginning: year 0", at(2024, 5, 2, 15, 30), 4, at(0, 5, 2, 15, 30)},
      {"29 February of year 0 exists", at(2024, 2, 29, 10), 4, at(0, 2, 29, 10)},
  };
  for (const Case& c : cases) {
    const DateTime start = periodStart(c.id, c.now);
    EXPECT_EQ(start.toString(), c.start.toString()) << c.what;
    EXPECT_FALSE(start.isAfter(c.now)) << c.what;
  }
  // Checks day and month by themselves: year 0 is a leap year in the Gregorian reckoning, so going
  // back to it must not move 29 February to 1 March.
  EXPECT_EQ(periodStart(4, at(2024, 2, 29, 10)).fields().day, 29);
  EXPECT_EQ(periodStart(4, at(2024, 2, 29, 10)).fields().month, 2);

  // periodRange is given no instant and takes the present from the clock, hence the fixed one. The
  // range ends at that moment, not at the end of the week.
  ScopedClock clock(at(2024, 5, 2, 15, 30));
  const PeriodRange range = periodRange(1);
  EXPECT_EQ(range.start, at(2024, 4, 29));
  EXPECT_EQ(range.end, at(2024, 5, 2, 15, 30));
}

class ComptabiliteControllerTest : public test::ComptabiliteFixture {};

TEST_F(ComptabiliteControllerTest, FiguresOfThePeriodOnly) {
  // The fixture's clock stands at 10:00, so the period "today" runs from 00:00 to 10:00 and the
  // offsets below place each record inside or outside it.
  const DateTime today = DateTime::local(2024, 5, 2);
  // Within today: the start instant itself belongs.
  facture(1, 10000, 4000, FactureStatus::NON_PAYE, today);
  facture(2, 5000, 0, FactureStatus::PAYE, today.addSeconds(3600));
  facture(3, 3000, 1000, FactureStatus::AVANCES, today.addSeconds(7200));
  // A rest below half a cent is paid, whatever the stored status says.
  facture(4, 2000, 0.004, FactureStatus::AVANCES, today.addSeconds(7300));
  // 23:59 the evening before: outside the day.
  facture(5, 99999, 99999, FactureStatus::NON_PAYE, today.addSeconds(-60));
  // After the moment of the load: counted from the next load on.
  facture(6, 77777, 77777, FactureStatus::NON_PAYE, now().addSeconds(60));
  // facture() has already stored record 7. The second store puts it again under the same id with
  // its two profit amounts, and the loaded ids below show it once.
  Facture withProfit = facture(7, 0, 0, FactureStatus::PAYE, today.addSeconds(60));
  withProfit.montantMainOeuvre = 1500;
  withProfit.montantMargeMateriel = 250.5;
  store(withProfit);

  depense(20, 1000, DemandeDepenseState::VALIDE, DepenseType::LOYER, today.addSeconds(10));
  depense(21, 250, DemandeDepenseState::VALIDE, DepenseType::SALAIRE, today.addSeconds(20));
  depense(22, 50, DemandeDepenseState::VALIDE, std::nullopt, today.addSeconds(30));
  depense(23, 700, DemandeDepenseState::EN_ATTENTTE, DepenseType::LOYER, today.addSeconds(40));
  depense(24, 900, DemandeDepenseState::REGETE, DepenseType::LOYER, today.addSeconds(50));
  depense(25, 5000, DemandeDepenseState::VALIDE, DepenseType::LOYER, today.addSeconds(-1));

  auto c = makeController();
  c->selectedPeriod.set(0);
  test::runTask(c->provideData());

  // Sorted first, so the check doesn't depend on the order in which the load returns the invoices.
  std::vector<std::int64_t> loaded = c->factures.value().ids;
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, (std::vector<std::int64_t>{1, 2, 3, 4, 7}));
  // Stops the test here if a card is missing, since the lines below index all four.
  ASSERT_EQ(c->statCards.size(), 4u);
  const QStringList titles = {"Recette total", "Depenses", "Benefice total", "Impayees"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(c->statCards[i].value("title").toString(), titles[static_cast<int>(i)]);
  }
  // Receipts are the total less the rest of each invoice: 10000 - 4000, 5000 - 0, 3000 - 1000 and
  // 2000 - 0.004. Invoice 7 has a total of 0 and adds nothing.
  EXPECT_DOUBLE_EQ(somme(*c, 0), 6000 + 5000 + 2000 + 2000 - 0.004);
  // Pending and rejected requests never count.
  EXPECT_DOUBLE_EQ(somme(*c, 1), -1300);
  // Labour 1500 plus material margin 250.5, both from invoice 7. The expenses of 1300 are not
  // taken off this figure.
  EXPECT_DOUBLE_EQ(somme(*c, 2), 1750.5);
  // The rests of invoices 1 and 3. The 0.004 left on invoice 4 is under the half-cent limit and
  // stays out, though its stored status is AVANCES.
  EXPECT_DOUBLE_EQ(somme(*c, 3), 4000 + 1000);
  EXPECT_EQ(c->statCards[0].value("color").value<QColor>(), QColor(0x21, 0x96, 0xF3));
  EXPECT_EQ(c->statCards[1].value("icons").toString(), "assets/icons/depences.svg");
  // Only the pending request is listed here; the rejected one, 24, is neither pending nor counted.
  EXPECT_EQ(ids(c->depensesEnAttente), (std::vector<std::int64_t>{23}));

  // Ten parts: a sentence, an empty line, "Detail:", six expense kinds at 3 to 8, and an empty
  // last part because the text ends with a line break.
  const QStringList lines = description(*c, 1).split('\n');
  ASSERT_EQ(lines.size(), 10) << description(*c, 1).toStdString();
  EXPECT_EQ(lines[0], "Somme des depenses cumule au cour de cette periode.");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Detail:");
  EXPECT_EQ(lines[3], "Depense pour le loye: " + StatCard::amountText(1000, std::nullopt));
  EXPECT_EQ(lines[6], "Depense des salaires: " + StatCard::amountText(250, std::nullopt));
  // No type counts as another expense.
  EXPECT_EQ(lines[8], "Autre depenses: " + StatCard::amountText(50, std::nullopt));
  EXPECT_EQ(lines[9], "");
  EXPECT_TRUE(description(*c, 2).contains("Benefice services/ main oeuvre: " +
                                          StatCard::amountText(1500, std::nullopt)));
}

// The figures follow the store: a sale shows without the refresh icon; a
// structure switch shows that structure's figures only (and back again); a
// logout empties them and the next sign-in shows its own.
TEST_F(ComptabiliteControllerTest, FiguresFollowTheStoreAndTheSession) {
  auto c = makeController();
  // Period 4 reaches back to year 0, so the figures below change with the store and the session,
  // not with the dates of the sales.
  c->selectedPeriod.set(4);
  test::runTask(c->provideData());
  EXPECT_EQ(somme(*c, 0), 0.0);
  // Delivers the store changes still waiting, then lets the work they start finish. The test
  // doesn't call provideData again, so each later figure must come from the controller's own
  // reaction.
  const auto reported = [&] {
    if (auto changes = StoreChanges::shared()) changes->flush();
    idle();
  };

  // Dated a minute before the clock, because a period ends at the present moment and a later sale
  // would be left out.
  facture(1, 10000, 0, FactureStatus::PAYE, now().addSeconds(-60));
  reported();
  EXPECT_DOUBLE_EQ(somme(*c, 0), 10000);

  // Another structure of the same account, with its own sale.
  Structure other{.id = 11, .name = "Atelier Lune"};
  // Put straight into the collection: the fixture's store() would overwrite structure 11 with the
  // current structure. That is also why updateAt is filled in by hand.
  Facture elsewhere{.id = 2, .structureId = 11, .montantTotal = 700, .resteApayer = 0,
                    .factureStatus = FactureStatus::PAYE, .createAt = now().addSeconds(-30)};
  elsewhere.updateAt = elsewhere.createAt;
  db->collection<Facture>().put(elsewhere);
  c->selectedUser.set(UserAccount{.id = 7});
  state->updateSessionStructureInfo(other);
  db->collection<Structure>().put(other);
  reported();
  EXPECT_DOUBLE_EQ(somme(*c, 0), 700);
  EXPECT_EQ(c->selectedUser.value().id, -1) << "the collaborator chosen belonged to the first";
  // Sale 1 never left the database, so switching back must bring 10000 again without storing
  // anything.
  Structure first{.id = kStructureId, .name = "Atelier Soleil"};
  state->updateSessionStructureInfo(first);
  db->collection<Structure>().put(first);
  reported();
  EXPECT_DOUBLE_EQ(somme(*c, 0), 10000);

  // Logout: the store is cleared, the session emptied.
  db->write([&](objectdb::WriteTxn& txn) { db->clearAll(txn); });
  // A default Structure and a default UserAccount stand for a session with nobody signed in.
  state->updateSessionStructureInfo(Structure{});
  state->updateUsersSessionInfo(UserAccount{});
  reported();
  EXPECT_TRUE(c->factures.value().ids.empty());
  // After a logout there are no cards at all, whereas a signed-in user with an empty period gets
  // four cards showing zero.
  EXPECT_TRUE(c->statCards.empty());

  // The next sign-in: its own figures.
  signIn(UserRole::MANAGER);
  // The first sale was cleared at logout, so 2500 has to stand alone; 12500 would mean that old
  // figures had survived.
  facture(3, 2500, 0, FactureStatus::PAYE, now().addSeconds(-10));
  db->collection<UserAccount>().put(*state->currentUser);
  reported();
  EXPECT_DOUBLE_EQ(somme(*c, 0), 2500);
}

TEST_F(ComptabiliteControllerTest, EmptyPeriodGivesZeros) {
  facture(1, 10000, 4000, FactureStatus::NON_PAYE, DateTime::local(2024, 5, 1, 23, 59));
  auto c = makeController();
  c->selectedPeriod.set(0);
  // The flag is a toggle, so its value means nothing by itself. An even number of flips in one
  // load would bring it back to this value and fail the check.
  const bool flag = c->refreshFlag.value();
  test::runTask(c->provideData());
  EXPECT_NE(c->refreshFlag.value(), flag) << "one flip per load";
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(somme(*c, i), 0.0) << i;
  // Expenses are shown as a negative sum, and negating 0.0 gives -0.0. That compares equal to 0.0,
  // so only the sign bit tells them apart.
  EXPECT_FALSE(std::signbit(somme(*c, 1))) << "no expense is 0, not -0";
  const QString zero = StatCard::amountText(0, std::nullopt);
  const QStringList lines = description(*c, 1).split('\n');
  // All six expense kinds keep their line when nothing was spent.
  for (int i = 3; i <= 8; ++i) EXPECT_TRUE(lines[i].endsWith(": " + zero)) << lines[i].toStdString();

  // The whole history covers yesterday's invoice.
  c->selectedPeriod.set(4);
  test::runTask(c->provideData());
  EXPECT_DOUBLE_EQ(somme(*c, 0), 6000);
}

// The chosen collaborator is matched against the seller of an invoice, the account an expense is
// needed by and the employee of a task.
TEST_F(ComptabiliteControllerTest, OneCollaboratorLimitsExpensesInvoicesAndTasks) {
  const DateTime t = DateTime::local(2024, 5, 2, 8);
  facture(1, 1000, 0, FactureStatus::PAYE, t, 7);
  facture(2, 2000, 0, FactureStatus::PAYE, t, 8);
  depense(3, 100, DemandeDepenseState::VALIDE, DepenseType::LOYER, t, 7);
  depense(4, 200, DemandeDepenseState::VALIDE, DepenseType::LOYER, t, 8);
  store(Equipement{.id = 5, .qteRestante = 3, .equipementType = EquipementType::PRODUIT, .createAt = t});
  // Both tasks have the same creator, 99, so only employeAccountId can tell them apart.
  store(Tache{.id = 6, .employeAccountId = 7, .createAccountId = 99, .label = "Pose",
              .startAt = t, .endAt = t, .createAt = t});
  store(Tache{.id = 8, .employeAccountId = 8, .createAccountId = 99, .label = "Autre",
              .startAt = t, .endAt = t, .createAt = t});
  user(7, "Paul");
  user(8, "Marie");

  auto c = makeController();
  c->selectedUser.set(UserAccount{.id = 7});
  test::runTask(c->provideData());
  EXPECT_EQ(c->factures.value().ids, (std::vector<std::int64_t>{1}));
  EXPECT_EQ(ids(c->depensesValidees), (std::vector<std::int64_t>{3}));
  EXPECT_EQ(ids(c->taches), (std::vector<std::int64_t>{6}));
  EXPECT_EQ(ids(c->equipements), (std::vector<std::int64_t>{5})) << "products stay structure-wide";
  // Both users are counted although only Paul is chosen: the filter doesn't narrow attendance.
  EXPECT_EQ(c->presentCount.value() + c->absentCount.value(), 2) << "attendance too";

  // The id -1 means that no collaborator is chosen, and the next load returns the records of both.
  c->selectedUser.set(UserAccount{.id = -1});
  test::runTask(c->provideData());
  EXPECT_EQ(c->factures.value().size(), 2u);
  EXPECT_EQ(c->taches.size(), 2u);
}

TEST_F(ComptabiliteControllerTest, AttendanceCountsAndCreatesTodaysRecords) {
  user(7, "Paul");
  user(8, "Marie");
  user(9, "Ali");
  // Paul checked in today; Marie has today's record without a check-in.
  const std::int64_t day = now().millisecondsSinceEpoch() / 86'400'000;
  store(Presence{.id = 70, .userAccountId = 7, .dayId = day, .checkInAt = now().addSeconds(-3600),
                 .createAt = now().addSeconds(-3600)});
  store(Presence{.id = 80, .userAccountId = 8, .dayId = day, .createAt = now().addSeconds(-60)});
  auto c = makeController();
  test::runTask(c->provideData());
  EXPECT_EQ(c->presentCount.value(), 1);
  // Marie has a record without a check-in and Ali had no record before the load; both count as
  // absent.
  EXPECT_EQ(c->absentCount.value(), 2);
  EXPECT_EQ(c->userAccounts.size(), 3u);
  const auto presences = db->collection<Presence>().getAll();
  ASSERT_EQ(presences.size(), 3u) << "Ali's record of today was created, once";
  const auto ali = std::find_if(presences.begin(), presences.end(),
                                [](const Presence& p) { return p.userAccountId == 9; });
  ASSERT_NE(ali, presences.end());
  EXPECT_EQ(ali->dayId, day);
  // A second load on the same day finds the three records and must not add another.
  test::runTask(c->provideData());
  EXPECT_EQ(db->collection<Presence>().getAll().size(), 3u);
}

TEST_F(ComptabiliteControllerTest, AgendaKeepsTheTasksRunningToday) {
  const auto at = [](int mo, int d, int h = 12) { return DateTime::local(2024, mo, d, h); };
  struct Case {
    DateTime day;
    bool runs;
  };
  // Whole days count, not hours: the task ends on 2 February at 01:00 yet still runs that day at
  // 23:00, and it runs on 28 January at 00:00 before its start at 23:00. It also spans two months,
  // so comparing day numbers alone would fail: 30 January lies inside although 30 is greater than
  // 2.
  Tache t{.startAt = at(1, 28, 23), .endAt = at(2, 2, 1)};
  const Case cases[] = {{at(1, 30), true}, {at(2, 2, 23), true}, {at(1, 28, 0), true},
                        {at(2, 3, 0), false}, {at(3, 30), false}, {at(1, 27, 23), false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ComptabiliteController::runsOn(t, c.day, c.day), c.runs) << c.day.toString();
  }
  // A missing start or end is the present moment.
  EXPECT_TRUE(ComptabiliteController::runsOn(Tache{.endAt = at(5, 9)}, at(5, 2), at(5, 2, 10)));
  EXPECT_TRUE(ComptabiliteController::runsOn(Tache{.endAt = at(5, 9)}, at(5, 3), at(5, 2, 10)));
  EXPECT_FALSE(ComptabiliteController::runsOn(Tache{.endAt = at(5, 9)}, at(5, 1), at(5, 2, 10)));
  EXPECT_FALSE(ComptabiliteController::runsOn(Tache{.startAt = at(4, 30)}, at(5, 3), at(5, 2, 10)));

  // Loaded: the tasks of every date, today's agenda in their order.
  store(Tache{.id = 1, .label = "Hier", .startAt = at(5, 1), .endAt = at(5, 1), .createAt = at(4, 1)});
  store(Tache{.id = 2, .label = "Semaine", .startAt = at(4, 29), .endAt = at(5, 3), .createAt = at(4, 2)});
  // Without an end the task runs up to the clock, 10:00 today, and so belongs to today's agenda.
  store(Tache{.id = 3, .label = "Sans fin", .startAt = at(5, 2, 8), .createAt = at(4, 3)});
  auto c = makeController();
  c->selectedPeriod.set(0);
  test::runTask(c->provideData());
  // The period is today and the tasks were created in April, yet all three load: the period
  // doesn't limit tasks.
  EXPECT_EQ(c->taches.size(), 3u);
  std::vector<std::int64_t> agenda = ids(c->tachesDuJour);
  std::sort(agenda.begin(), agenda.end());
  EXPECT_EQ(agenda, (std::vector<std::int64_t>{2, 3}));
}

TEST_F(ComptabiliteControllerTest, StockClassesAndPercentages) {
  struct Case {
    std::optional<std::int64_t> q, a;
    int stockClass;  // 0 out, 1 alert, 2 normal
  };
  // A quantity that is missing, zero or negative is out of stock, whatever the alert level.
  // Otherwise a quantity at or below the level is in alert: 5 against 5 is, 5 against 4 isn't.
  // Without a level, one piece left is normal stock.
  const Case cases[] = {{5, 5, 1}, {5, 4, 2}, {std::nullopt, 3, 0}, {0, 0, 0},
                        {-2, std::nullopt, 0}, {1, std::nullopt, 2}, {3, 10, 1}};
  for (const Case& c : cases) {
    const auto classes =
        ComptabiliteController::stockClasses({Equipement{.qteRestante = c.q, .qteAlertStock = c.a}});
    ASSERT_EQ(classes.size(), 3u);
    // With a single item, its own class holds 100 percent and the other two hold 0.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(classes[i].percentage, i == c.stockClass ? 100.0 : 0.0)
          << c.q.value_or(-99) << "/" << c.a.value_or(-99) << " class " << i;
    }
  }
  const auto three = ComptabiliteController::stockClasses(
      {Equipement{.id = 1, .qteRestante = 0}, Equipement{.id = 2, .qteRestante = 2, .qteAlertStock = 5},
       Equipement{.id = 3, .qteRestante = 9, .qteAlertStock = 1}});
  EXPECT_EQ(three[0].title, "En rupture de stock");
  EXPECT_EQ(three[1].title, "En alerte de stock");
  EXPECT_EQ(three[2].title, "Stock normal");
  for (const auto& s : three) {
    // One item in three is 33.33 percent, given as the whole number 33, so the three shares add up
    // to 99 and not 100.
    EXPECT_EQ(s.percentage, 33.0);
    EXPECT_EQ(s.countLabel, "1 Equipements/Produits");
  }
  EXPECT_EQ(three[0].color, 0xFFF44336u);
  EXPECT_EQ(ids(*three[0].items), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(ids(*three[1].items), (std::vector<std::int64_t>{2}));
  // The normal class carries its share and count but no item list, so readers must check items
  // before using it.
  EXPECT_FALSE(three[2].items.has_value());
  // An empty stock must give 0 percent and not the result of a division by zero.
  for (const auto& s : ComptabiliteController::stockClasses({})) EXPECT_EQ(s.percentage, 0.0);

  std::vector<Equipement> many(1500, Equipement{.qteRestante = 0});
  // From a thousand on, the label counts in thousands: 1500 becomes 2 k, with a no-break space
  // before the k.
  EXPECT_EQ(ComptabiliteController::stockClasses(many)[0].countLabel, "2\u00a0k Equipements/Produits");
}

TEST(BestSellersTest, MostSoldFirstNeverSoldLast) {
  std::vector<Equipement> items;
  // i % 4 gives each count from 0 to 3 three times, so there are many ties. The checks ask only
  // that counts never rise along the list, not for an order among equals.
  for (std::int64_t i = 1; i <= 12; ++i) items.push_back(Equipement{.id = i, .nbreArticleVendu = i % 4});
  items.push_back(Equipement{.id = 13});  // never sold
  const auto best = StockStatsDetails::bestSellers(items, 10);
  ASSERT_EQ(best.size(), 10u);
  for (std::size_t i = 1; i < best.size(); ++i) {
    EXPECT_GE(best[i - 1].nbreArticleVendu.value_or(0), best[i].nbreArticleVendu.value_or(0));
  }
  EXPECT_EQ(best.front().nbreArticleVendu, 3);
  // A limit above the number of items returns them all, and the item without a sales count comes
  // after the one sold once.
  const auto all = StockStatsDetails::bestSellers({Equipement{.id = 1}, Equipement{.id = 2, .nbreArticleVendu = 1}}, 10);
  EXPECT_EQ(ids(all), (std::vector<std::int64_t>{2, 1}));
}

TEST_F(ComptabiliteControllerTest, OverlappingLoadsKeepOneLoadsResults) {
  const DateTime t = DateTime::local(2024, 5, 2, 8);
  for (std::int64_t i = 1; i <= 3; ++i) facture(i, 100, 0, FactureStatus::PAYE, t);
  depense(10, 100, DemandeDepenseState::VALIDE, DepenseType::LOYER, t);
  auto c = makeController();
  // A QCoro task starts running as soon as it is called, so the second load begins before the
  // first has been waited for. If both added to the same lists, there would be 6 invoices and a
  // sum of 600 instead of 3 and 300.
  QCoro::Task<> first = c->provideData();
  QCoro::Task<> second = c->provideData();
  test::runTask(std::move(first));
  test::runTask(std::move(second));
  EXPECT_EQ(c->factures.value().size(), 3u);
  EXPECT_EQ(c->depensesValidees.size(), 1u);
  EXPECT_DOUBLE_EQ(somme(*c, 0), 300);
}

}  // namespace
}  // namespace zelvora
