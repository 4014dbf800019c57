// The attendance page of a collaborator: identity, distance, hours, history,
// map link; pictures on desktop and phone.
#include <gtest/gtest.h>

#include <QDir>
#include <QListView>
#include <QTest>

#include "core/clock.h"
#include "core/list/record_list_model.h"
#include "domain/models/presence.h"
#include "domain/providers/presence_repository_impl.h"
#include "infrastructure/dal/services/presence_services.h"
#include "infrastructure/dal/services/user_account_services.h"
#include "presentation/core/date_format.h"
#include "presentation/gestion_presences/controllers/presence_controller.h"
#include "presentation/gestion_presences/gestion_de_presence_screen.h"
#include "presentation/gestion_presences/widgets/presence_card.h"
#include "presentation/gestion_presences/attendance_fixture.h"
#include "presentation/main/menu_screen_simple.h"
#include "support/tz.h"

#ifndef ZELVORA_SCREENSHOT_DIR
// Used when the build sets no directory. The path is relative, so the pictures then land under the
// working directory of the test run.
#define ZELVORA_SCREENSHOT_DIR "screenshots"
#endif

namespace zelvora {
namespace {

using test::runTask;

// Some tests open the page with the literal text "7" instead of this constant, so both must change
// together.
constexpr std::int64_t kCollaborator = 7;

// A wall time in the zone in force. Under the fixture's UTC0 it is also the UTC time, so the day
// number taken from it matches the written date.
DateTime pageAt(int month, int day, int hour, int minute, int second = 0) {
  return DateTime::local(2024, month, day, hour, minute, second);
}

// Opens the page for one collaborator at a fixed time, 17:00 on 6 May 2024. Records put before
// open() are there for the first load; those put afterwards have to reach the page through its
// updates.
class PresencePageTest : public test::AttendanceFixture {
 protected:
  // Writes straight into the local collection, without going through the services.
  template <class R>
  void put(R record) {
    db->collection<R>().put(record);
  }
  void SetUp() override {
    // The base set-up comes first, because the lines below write through the inherited state and
    // database.
    AttendanceFixture::SetUp();
    // The position given here is the office that distances are measured from. The tests move the
    // collaborator north of it along the same longitude, so the expected metres follow from the
    // latitude difference alone.
    state->updateSessionStructureInfo(Structure{.id = kStructureId,
                                                .name = "Atelier Soleil",
                                                .latitude = 4.05,
                                                .longitude = 9.7});
    put(UserAccount{.id = kCollaborator,
                                                  .structureId = kStructureId,
                                                  .firstName = "Paul",
                                                  .lastName = "Mbarga",
                                                  .color = "#FF43A047"});
  }

  std::int64_t dayOf(const DateTime& d) { return PresenceRepositoryImpl::dayNumber(d); }

  // The page of `userId` (as text), loaded.
  GestionPresenceScreen* open(const QString& userId, QSize size = {1000, 700}) {
    // Each call replaces the fixture's controller, so a test that opens a second page must be
    // finished with the first one by then.
    controller = std::make_shared<PresenceController>(std::make_shared<PresenceServices>(),
                                                      std::make_shared<UserAccountServices>());
    // The id has to be set before onReady(), which loads the page for it. The screen is built
    // before that load, so loaded values reach it after its construction.
    controller->setArguments(QVariantMap{{QStringLiteral("userId"), userId}});
    auto* screen = new GestionPresenceScreen(controller.get());
    runTask(controller->onReady());
    idle();
    place(screen, size);
    test::settle();
    return screen;
  }

  // Declared before the time below, since members are initialised in this order and pageAt() reads
  // the local zone.
  test::ScopedTz tz{"UTC0"};
  DateTime now = pageAt(5, 6, 17, 0);
  // The lambda reads the member at each call, so assigning a new time moves the clock. Being
  // declared after it, the clock is also destroyed first.
  ScopedClock clock{[this] { return now; }};
  std::shared_ptr<PresenceController> controller;
};

TEST_F(PresencePageTest, ShowsTheCollaboratorsDayHoursAndHistory) {
  // From 08:00:00 to 16:29:59 are 509 whole minutes, or 8.483 hours. With the two 8-hour days put
  // below, the month comes to 24.483.
  put(Presence{.id = 1, .structureId = kStructureId,
                                          .userAccountId = kCollaborator,
                                          .dayId = dayOf(pageAt(5, 6, 9, 0)),
                                          .heureCumuleDuJour = 509 / 60.0,
                                          .heureCumuleDuMois = 24.483333,
                                          .checkInAdresse = "Cameroun, Bonanjo, Wouri",
                                          .currentLatitude = 4.0604,
                                          .currentLongitude = 9.7,
                                          .checkInAt = pageAt(5, 6, 8, 0),
                                          .checkOutAt = pageAt(5, 6, 16, 29, 59),
                                          .createAt = pageAt(5, 6, 7, 0),
                                          .updateAt = pageAt(5, 6, 16, 30)});
  // Gives ids 12 and 13, on 2 and 3 May. Neither record has check-in or check-out times.
  for (int d : {2, 3}) {
    put(Presence{.id = 10 + d, .structureId = kStructureId,
                                            .userAccountId = kCollaborator,
                                            .dayId = dayOf(pageAt(5, d, 9, 0)),
                                            .heureCumuleDuJour = 8.0,
                                            .createAt = pageAt(5, d, 7, 0),
                                            .updateAt = pageAt(5, d, 17, 0)});
  }
  // The last day of the month before: it belongs in the history but not in May's total.
  put(Presence{.id = 20, .structureId = kStructureId,
                                          .userAccountId = kCollaborator,
                                          .dayId = dayOf(pageAt(4, 30, 9, 0)),
                                          .heureCumuleDuJour = 9.0,
                                          .createAt = pageAt(4, 30, 7, 0),
                                          .updateAt = pageAt(4, 30, 17, 0)});
  GestionPresenceScreen* page = open(QStringLiteral("7"));
  EXPECT_EQ(controller->userId, kCollaborator);
  // The collaborator, not the signed-in user (id 1, "Awa Ndiaye").
  EXPECT_EQ(page->textOf("name").toStdString(), "Paul Mbarga ");
  EXPECT_EQ(page->textOf("identity").toStdString(), "Paul Mbarga");
  EXPECT_EQ(page->textOf("checkInAdresse").toStdString(), "Cameroun, Bonanjo, Wouri");
  EXPECT_EQ(page->textOf("checkInTime").toStdString(), "08:00");
  // The record has a check-out time but no check-out address, so the two fields differ.
  EXPECT_EQ(page->textOf("checkOutAdresse").toStdString(), "-");
  // The check-out was at 16:29:59: the seconds are cut off, not rounded up to 16:30.
  EXPECT_EQ(page->textOf("checkOutTime").toStdString(), "16:29");
  EXPECT_EQ(page->textOf("distance").toStdString(), "1157.7 m");  // 0.0104 degrees north
  EXPECT_EQ(page->textOf("dayHours").toStdString(), "8.5 H");
  EXPECT_EQ(page->textOf("monthHours").toStdString(), "24.5 H");  // 8 + 8 + 8.48, April left out
  EXPECT_FALSE(page->showsNoData());
  // Today, 3 May, 2 May and 30 April: unlike the total, the history does not stop at the start of
  // the month.
  ASSERT_EQ(controller->history()->rowCount(), 4);
  const auto texts = PresenceCard::textsOf(controller->presences.front());
  EXPECT_EQ(texts.columns[0][2].toStdString(), "08:00");
  EXPECT_EQ(texts.columns[2][2].toStdString(), "8.5 H");
  // The last entry is 30 April, which was stored without an arrival or a departure, hence the
  // dashes.
  const auto older = PresenceCard::textsOf(controller->presences.back());
  EXPECT_EQ(older.columns[0][1].toStdString(), "-");
  EXPECT_EQ(older.columns[1][2].toStdString(), "-");

  QTest::mouseClick(page->mapTile(), Qt::LeftButton);
  ASSERT_EQ(urls->opened.size(), 1u);
  // The destination is the collaborator's current position, not the office at latitude 4.05.
  EXPECT_EQ(urls->opened[0].query().toStdString(), "api=1&destination=4.0604,9.7");

  const QString dir = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
  QDir().mkpath(dir);
  window->resize(851, 650);
  // The same page is now wrapped in the menu frame for the picture. The picture is saved but not
  // compared with anything; the test checks just that saving works.
  auto* framed = new MenuScreenSimple(page, controller.get(), "/presence");
  place(framed, QSize(851, 650));
  test::settle();
  EXPECT_TRUE(window->grab().save(dir + QStringLiteral("/attendance_page_desktop.png")));
}

// The page follows the attendance collection: a check-in made from the top bar
// and a day pulled from another device show at once, another collaborator's
// record does not; the date heading is French whatever the locale, before and
// after a refresh.
TEST_F(PresencePageTest, FollowsTheCollectionWithTheDateInFrench) {
  // The default locale is static and would outlast this test, so it is kept here and put back at
  // the end.
  const LocaleName before = DateFormat::defaultLocale();
  // An English default shows that the French heading does not come from the locale.
  DateFormat::setDefaultLocale(LocaleName::of("en", "US"));
  GestionPresenceScreen* page = open(QString::number(kCollaborator));
  EXPECT_EQ(page->textOf("date").toStdString(), "Lundi 6 mai 2024");
  EXPECT_EQ(page->textOf("checkInTime").toStdString(), "-");

  // Starting from a copy of the loaded record keeps its other fields, so the save changes just the
  // arrival time and address.
  Presence arrived = controller->presenceOfDay;
  arrived.checkInAt = pageAt(5, 6, 16, 45);
  arrived.checkInAdresse = "Akwa, Douala";
  PresenceServices services;
  runTask(services.updateOrCreatePresenceForDay(kCollaborator, arrived));
  put(Presence{.id = 30, .structureId = kStructureId, .userAccountId = kCollaborator,
               .dayId = dayOf(pageAt(5, 3, 9, 0)), .heureCumuleDuJour = 8.0,
               .createAt = pageAt(5, 3, 7, 0), .updateAt = pageAt(5, 3, 17, 0)});
  // Same day, next collaborator. If it leaked in, the history would have three rows instead of
  // two.
  put(Presence{.id = 31, .structureId = kStructureId, .userAccountId = kCollaborator + 1,
               .dayId = dayOf(pageAt(5, 6, 9, 0)), .heureCumuleDuJour = 2.0,
               .createAt = pageAt(5, 6, 7, 0), .updateAt = pageAt(5, 6, 12, 0)});
  // Lets the pending change notifications reach the page before its texts are read.
  idle();
  EXPECT_EQ(page->textOf("checkInTime").toStdString(), "16:45");
  EXPECT_EQ(page->textOf("checkInAdresse").toStdString(), "Akwa, Douala");
  // All from 3 May: today's record has an arrival but no hours yet.
  EXPECT_EQ(page->textOf("monthHours").toStdString(), "8.0 H");
  ASSERT_EQ(controller->history()->rowCount(), 2);
  EXPECT_TRUE(controller->presences.front().checkInAt) << "today's record, newest first";
  EXPECT_EQ(controller->presences.back().id, 30);

  runTask(controller->onReady());  // the refresh
  idle();
  EXPECT_EQ(page->textOf("date").toStdString(), "Lundi 6 mai 2024");
  EXPECT_EQ(page->textOf("checkInTime").toStdString(), "16:45");
  DateFormat::setDefaultLocale(before);
}

// Without a record today the page creates it and shows dashes and zeros; the
// distance of a day without any position is "-", not the way to 0, 0.
TEST_F(PresencePageTest, ACollaboratorWithoutARecordOrPositionToday) {
  GestionPresenceScreen* page = open(QStringLiteral("7"));
  // Nothing was put before opening, so the single record found here was created by the load.
  const auto stored = db->collection<Presence>().query().findAll();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].userAccountId, kCollaborator);
  EXPECT_EQ(stored[0].dayId, dayOf(now));
  for (const char* name : {"checkInAdresse", "checkInTime", "checkOutAdresse", "checkOutTime"}) {
    EXPECT_EQ(page->textOf(name).toStdString(), "-") << name;
  }
  EXPECT_EQ(page->textOf("dayHours").toStdString(), "0.0 H");
  EXPECT_EQ(page->textOf("monthHours").toStdString(), "0.0 H");
  EXPECT_EQ(page->textOf("distance").toStdString(), "-");
  EXPECT_EQ(controller->history()->rowCount(), 1);
}

// An id that is no number reads as 0; an id without an account shows an
// empty name and that id's records.
TEST_F(PresencePageTest, UnknownOrUnreadableIds) {
  struct Case {
    QString argument;
    std::int64_t userId;
    std::string identity;
  };
  for (const Case& c : {Case{QStringLiteral("abc"), 0, "0"}, Case{QStringLiteral("55"), 55, "55"}}) {
    GestionPresenceScreen* page = open(c.argument);
    EXPECT_EQ(controller->userId, c.userId);
    // The name puts a space after each of its two parts, as in "Paul Mbarga " above. With both
    // parts empty, two spaces remain.
    EXPECT_EQ(page->textOf("name").toStdString(), "  ");
    // Without an account to name, the identity falls back to the id itself.
    EXPECT_EQ(page->textOf("identity").toStdString(), c.identity);
    EXPECT_EQ(controller->presenceOfDay.userAccountId, c.userId);
    // The screen holds a plain pointer to the controller, and the next open() replaces the
    // fixture's shared one. Deleting the page first keeps it from outliving its controller.
    delete page;
  }
}

TEST_F(PresencePageTest, PhoneLayout) {
  // Set before the page is built, so that the page and its frame are both made for a phone.
  ScopedPlatformKind phone(PlatformKind::phone);
  window->resize(390, 800);
  put(Presence{.id = 1, .structureId = kStructureId,
                                          .userAccountId = kCollaborator,
                                          .dayId = dayOf(pageAt(5, 6, 9, 0)),
                                          .heureCumuleDuJour = 4.0,
                                          .checkInAdresse = "Cameroun, Bonanjo, Wouri",
                                          .currentLatitude = 4.0505,
                                          .currentLongitude = 9.7,
                                          .checkInAt = pageAt(5, 6, 8, 0),
                                          .createAt = pageAt(5, 6, 7, 0),
                                          .updateAt = pageAt(5, 6, 12, 0)});
  GestionPresenceScreen* page = open(QStringLiteral("7"), QSize(390, 800));
  auto* framed = new MenuScreenSimple(page, controller.get(), "/presence");
  place(framed, QSize(390, 800));
  test::settle();
  const QString dir = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
  QDir().mkpath(dir);
  EXPECT_TRUE(window->grab().save(dir + QStringLiteral("/attendance_page_phone.png")));
  // 0.0005 degrees of latitude, at about 111,319 m per degree, is 55.66 m, shown with one decimal.
  EXPECT_EQ(page->textOf("distance").toStdString(), "55.7 m");
}

}  // namespace
}  // namespace zelvora
