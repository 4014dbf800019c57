// The attendance control: check state, hours, the month's total, check-in
// and check-out over a real database with a hand-set position, and the
// control in the top bar.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/clock.h"
#include "core/detached_task.h"
#include "domain/models/presence.h"
#include "domain/providers/presence_repository_impl.h"
#include "infrastructure/dal/services/presence_services.h"
#include "platform/location/address_lookup.h"
#include "platform/location/fixed_geolocation.h"
#include "platform/location/qt_geolocation.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/location.h"
#include "presentation/core/popover.h"
#include "presentation/core/toast_bar.h"
#include "presentation/core/toast_queue.h"
#include "presentation/gestion_presences/controllers/check_presence_controller.h"
#include "presentation/gestion_presences/presence_day.h"
#include "presentation/gestion_presences/widgets/check_presence_widget.h"
#include "presentation/gestion_presences/widgets/presence_card.h"
#include "presentation/gestion_presences/attendance_fixture.h"
#include "core/translation_store.h"
#include "support/temp_dir.h"
#include "support/tz.h"

#ifndef ZELVORA_SCREENSHOT_DIR
#define ZELVORA_SCREENSHOT_DIR "screenshots"
#endif

namespace zelvora {
namespace {

using test::runTask;

// An address lookup that answers one place, or fails.
class FixedAddressLookup final : public AddressLookup {
 public:
  QCoro::Task<std::optional<PlaceAddress>> lookup(double, double) override {
    ++lookups;
    if (fail) throw std::runtime_error("lookup failed");
    // A copy: GCC 12 moves a member named in co_return.
    std::optional<PlaceAddress> answer = place;
    co_return answer;
  }
  std::optional<PlaceAddress> place = PlaceAddress{.street = "Rue 1",
                                                   .subLocality = "Akwa",
                                                   .locality = "Douala",
                                                   .country = "Cameroun",
                                                   .village = "Bonanjo",
                                                   .stateDistrict = "Wouri"};
  bool fail = false;
  int lookups = 0;
};

// Every text shown in the toast bar now, joined.
std::string toastText() {
  ToastBar* bar = ToastQueue::instance().current();
  if (!bar) return {};
  std::string out;
  for (const QLabel* label : bar->findChildren<QLabel*>()) out += label->text().toStdString() + "|";
  return out;
}

DateTime at(int month, int day, int hour, int minute, int second = 0) {
  return DateTime::local(2024, month, day, hour, minute, second);
}

// ---- Pure rules ----

TEST(CheckStateTest, AroundThePlannedHours) {
  test::ScopedTz tz("UTC0");
  const UserAccount planned{.checkInAt = at(1, 1, 8, 0), .checkOutAt = at(1, 1, 16, 30)};
  const UserAccount unplanned{};
  const Presence none{};
  const Presence in{.checkInAt = at(5, 6, 7, 50)};
  const Presence out{.checkInAt = at(5, 6, 7, 50), .checkOutAt = at(5, 6, 12, 0)};
  struct Case {
    const char* what;
    const UserAccount* user;
    const Presence* today;
    DateTime now;
    CheckState state;
  };
  const std::vector<Case> cases{
      {"before the start", &planned, &none, at(5, 6, 7, 59, 59), CheckState::none},
      {"at the start", &planned, &none, at(5, 6, 8, 0), CheckState::arrival},
      {"late in the day, no check-in", &planned, &none, at(5, 6, 20, 0), CheckState::arrival},
      {"checked in, at work", &planned, &in, at(5, 6, 9, 0), CheckState::atWork},
      {"checked in, a minute before the end", &planned, &in, at(5, 6, 16, 29, 59),
       CheckState::atWork},
      {"checked in, at the end", &planned, &in, at(5, 6, 16, 30), CheckState::none},
      {"checked in, after the end", &planned, &in, at(5, 6, 18, 0), CheckState::none},
      {"checked out", &planned, &out, at(5, 6, 12, 30), CheckState::none},
      {"no planned times, no check-in", &unplanned, &none, at(5, 6, 3, 0), CheckState::arrival},
      {"no planned times, checked in", &unplanned, &in, at(5, 6, 9, 0), CheckState::atWork},
      {"no planned times, checked in, late", &unplanned, &in, at(5, 6, 23, 59),
       CheckState::atWork},
      {"no planned times, checked out", &unplanned, &out, at(5, 6, 12, 30), CheckState::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(getCheckState(*c.today, *c.user, c.now), c.state) << c.what;
  }
}

TEST(PresenceHoursTest, DayHoursCountWholeMinutesAndShowOneDecimal) {
  struct Case {
    DateTime start, end;
    double hours;
    const char* text;
  };
  const std::vector<Case> cases{
      {at(5, 6, 8, 0, 0), at(5, 6, 16, 29, 59), 509 / 60.0, "8.5 H"},
      {at(5, 6, 8, 0, 0), at(5, 6, 16, 59, 50), 539 / 60.0, "9.0 H"},
      {at(5, 6, 8, 0, 0), at(5, 6, 8, 0, 59), 0.0, "0.0 H"},
      {at(5, 6, 8, 0, 0), at(5, 6, 16, 0, 0), 8.0, "8.0 H"},
  };
  for (const Case& c : cases) {
    const double hours = dayHours(c.start, c.end);
    EXPECT_DOUBLE_EQ(hours, c.hours) << c.text;
    EXPECT_EQ(hoursText(hours).toStdString(), c.text);
  }
  EXPECT_EQ(hoursText(std::nullopt).toStdString(), "0.0 H");
}

// The month's hours add the day hours of the month's records before the day;
// a day without a record neither adds nor resets, a second record of a day
// counts once, and the month before counts nothing.
TEST(PresenceHoursTest, TheMonthsChain) {
  const std::int64_t may1 = 19844;  // 2024-05-01
  auto record = [](std::int64_t day, std::optional<double> hours, std::int64_t id) {
    return Presence{.id = id, .dayId = day, .heureCumuleDuJour = hours};
  };
  const std::vector<Presence> records{
      record(may1 + 5, 3.0, 1),        // today: not before today
      record(may1 + 2, 8.5, 2),
      record(may1 + 2, 7.0, 3),        // the same day again, listed later
      record(may1 + 1, 8.0, 4),
      record(may1 + 3, std::nullopt, 5),  // a record without hours
      record(may1 - 1, 9.0, 6),        // April 30
  };
  struct Case {
    std::int64_t day;
    double hours;
  };
  for (const Case& c : {Case{may1, 0.0}, Case{may1 + 2, 8.0}, Case{may1 + 5, 16.5},
                        Case{may1 + 30, 19.5}}) {
    EXPECT_DOUBLE_EQ(monthHoursBefore(records, may1, c.day), c.hours) << c.day;
  }
  // The month of the day number: in New York late on 31 May it is already
  // June 1 in UTC, and May's hours are not carried into it.
  test::ScopedTz tz("EST5");
  EXPECT_EQ(monthStartDayId(at(5, 31, 18, 30)), may1);
  EXPECT_EQ(monthStartDayId(at(5, 31, 19, 30)), may1 + 31);
}

// ---- Check-in and check-out over the store ----

class CheckPresenceTest : public test::AttendanceFixture {
 protected:
  template <class R>
  void put(R record) {
    db->collection<R>().put(record);
  }
  void SetUp() override {
    AttendanceFixture::SetUp();
    ServiceLocator::instance().put<Geolocation>(geo);
    ServiceLocator::instance().put<AddressLookup>(addresses);
    state->currentUser->checkInAt = at(1, 1, 8, 0);
    state->currentUser->checkOutAt = at(1, 1, 16, 30);
  }
  void TearDown() override {
    stopListeningPositionUpdated();
    AttendanceFixture::TearDown();
  }

  // A save of another window or device: through the services, so the next
  // pull does not bring the backend's older copy back over it.
  void save(Presence p) {
    now = now.addSeconds(1);
    PresenceServices services;
    runTask(services.updatePresence(p));
    idle();
  }
  Presence today() {
    PresenceServices services;
    Presence p = runTask(services.findPresenceForDay(kUserId));
    idle();
    return p;
  }
  void run(QCoro::Task<> task) {
    runTask(std::move(task));
    idle();
  }
  std::int64_t dayOf(const DateTime& d) { return PresenceRepositoryImpl::dayNumber(d); }
  // The backend got the user's day with no position and no arrival address.
  void expectSentWithoutPosition(std::int64_t user) {
    const Json* sent = nullptr;
    const std::vector<Json> records = backend.records("presences");
    for (const Json& r : records) {
      if (r["userAccountId"] == user && r.contains("checkInAt") && !r["checkInAt"].is_null()) sent = &r;
    }
    ASSERT_NE(sent, nullptr) << "no check-in sent for " << user;
    for (const char* key : {"currentLatitude", "currentLongitude", "checkInAdresse"}) {
      EXPECT_TRUE(!sent->contains(key) || (*sent)[key].is_null()) << key << " " << sent->dump();
    }
  }

  test::ScopedTz tz{"UTC0"};
  DateTime now = at(5, 6, 8, 5);
  ScopedClock clock{[this] { return now; }};
  std::shared_ptr<FixedGeolocation> geo = std::make_shared<FixedGeolocation>();
  std::shared_ptr<FixedAddressLookup> addresses = std::make_shared<FixedAddressLookup>();
};

TEST_F(CheckPresenceTest, CheckInCarriesTheMonthAndCheckOutAddsTheDay) {
  put(Presence{.id = 501, .structureId = kStructureId,
                                          .userAccountId = kUserId, .dayId = dayOf(at(4, 30, 9, 0)),
                                          .heureCumuleDuJour = 9.0, .heureCumuleDuMois = 150.0});
  put(Presence{.id = 502, .structureId = kStructureId,
                                          .userAccountId = kUserId, .dayId = dayOf(at(5, 2, 9, 0)),
                                          .heureCumuleDuJour = 8.0, .heureCumuleDuMois = 8.0});
  put(Presence{.id = 503, .structureId = kStructureId,
                                          .userAccountId = kUserId, .dayId = dayOf(at(5, 3, 9, 0)),
                                          .heureCumuleDuJour = 8.5, .heureCumuleDuMois = 16.5});
  // Another collaborator's hours are not ours.
  put(Presence{.id = 504, .structureId = kStructureId,
                                          .userAccountId = 2, .dayId = dayOf(at(5, 3, 9, 0)),
                                          .heureCumuleDuJour = 7.0});
  CheckPresenceController controller;
  run(controller.init());
  EXPECT_EQ(controller.checkState(), CheckState::arrival);

  run(controller.markPresence());
  Presence p = today();
  ASSERT_TRUE(p.checkInAt);
  EXPECT_EQ(*p.checkInAt, at(5, 6, 8, 5));
  EXPECT_EQ(p.dayId, dayOf(now));
  EXPECT_EQ(p.checkInAdresse, "Cameroun, Bonanjo, Wouri");
  EXPECT_EQ(p.currentAdresse, "Cameroun, Bonanjo, Wouri");
  EXPECT_EQ(p.currentLatitude, 4.05);
  EXPECT_EQ(p.currentLongitude, 9.7);
  EXPECT_EQ(p.heureCumuleDuJour, 0.0);
  EXPECT_EQ(p.heureCumuleDuMois, 16.5);  // May 2 and 3; May 4 and 5 had no record
  EXPECT_EQ(p.userAccountId, kUserId);
  EXPECT_EQ(p.structureId, kStructureId);
  EXPECT_TRUE(isListeningPositionUpdated());
  EXPECT_EQ(controller.checkState(), CheckState::atWork);
  EXPECT_FALSE(AppLoadingOverlay::instance()->isShowing());

  now = at(5, 6, 16, 34, 59);
  run(controller.markPresence());
  p = today();
  ASSERT_TRUE(p.checkOutAt);
  EXPECT_EQ(*p.checkInAt, at(5, 6, 8, 5));
  EXPECT_DOUBLE_EQ(*p.heureCumuleDuJour, 509 / 60.0);
  EXPECT_DOUBLE_EQ(*p.heureCumuleDuMois, 16.5 + 509 / 60.0);
  EXPECT_FALSE(isListeningPositionUpdated());
  EXPECT_EQ(controller.checkState(), CheckState::none);

  // A further tap changes nothing.
  now = at(5, 6, 18, 0);
  run(controller.markPresence());
  const Presence again = today();
  EXPECT_EQ(again.checkOutAt, p.checkOutAt);
  EXPECT_EQ(again.heureCumuleDuJour, p.heureCumuleDuJour);
  EXPECT_EQ(again.updateAt, p.updateAt);
  EXPECT_FALSE(AppLoadingOverlay::instance()->isShowing());
}

// The first day of a month carries nothing from the month before.
TEST_F(CheckPresenceTest, TheFirstDayOfAMonthStartsFromNothing) {
  now = at(6, 1, 8, 0);
  put(Presence{.id = 601, .structureId = kStructureId,
                                          .userAccountId = kUserId, .dayId = dayOf(at(5, 31, 9, 0)),
                                          .heureCumuleDuJour = 8.0, .heureCumuleDuMois = 40.5});
  CheckPresenceController controller;
  run(controller.checkIn());
  now = at(6, 1, 16, 0);
  run(controller.checkOut());
  const Presence p = today();
  EXPECT_EQ(p.heureCumuleDuJour, 8.0);
  EXPECT_EQ(p.heureCumuleDuMois, 8.0);
}

// Refusals and failures of the position: the check-in goes on without a
// position or an address (none is made up, none is sent) and the user is told.
TEST_F(CheckPresenceTest, RefusedOrFailedPositionsStoreNoPosition) {
  struct Case {
    const char* what;
    std::function<void(FixedGeolocation&)> set;
    std::string toast;  // part of the error toast, empty for none
    std::optional<double> latitude;
    std::optional<std::string> address;
  };
  const std::vector<Case> cases{
      {"services off", [](FixedGeolocation& g) { g.serviceEnabled = false; },
       "Location services are disabled.", std::nullopt, std::nullopt},
      {"permission denied twice",
       [](FixedGeolocation& g) { g.permission = LocationPermission::denied; },
       "Location permissions are denied", std::nullopt, std::nullopt},
      {"permission denied for ever",
       [](FixedGeolocation& g) { g.permission = LocationPermission::deniedForever; },
       "Location permissions are permanently denied, we cannot request permissions.", std::nullopt,
       std::nullopt},
      {"permission given on request",
       [](FixedGeolocation& g) {
         g.permission = LocationPermission::denied;
         g.permissionAfterRequest = LocationPermission::whileInUse;
       },
       "", 4.05, "Cameroun, Bonanjo, Wouri"},
      {"no fix, never a position", [](FixedGeolocation& g) { g.position.reset(); }, "",
       std::nullopt, std::nullopt},
      {"no fix, a last known position",
       [](FixedGeolocation& g) {
         g.position.reset();
         g.lastKnown = GeoPosition{.latitude = 4.06, .longitude = 9.71};
       },
       "", 4.06, "Cameroun, Bonanjo, Wouri"},
  };
  std::int64_t user = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *geo = FixedGeolocation{};
    c.set(*geo);
    ToastQueue::instance().clear();
    state->currentUser->id = ++user;
    CheckPresenceController controller;
    run(controller.checkIn());
    PresenceServices services;
    const Presence p = runTask(services.findPresenceForDay(user));
    EXPECT_TRUE(p.checkInAt);
    if (c.latitude) {
      EXPECT_EQ(p.currentLatitude, c.latitude);
    } else {
      // Nothing, or the 0, 0 the backend's copy of an empty position reads as.
      EXPECT_EQ(p.currentLatitude.value_or(0), 0.0);
      EXPECT_EQ(getDistanceFromOffice(p.currentLatitude, p.currentLongitude), "-");
      expectSentWithoutPosition(user);
      EXPECT_TRUE(CustomToast::warningToastOpen()) << "the user is told";
    }
    EXPECT_EQ(p.checkInAdresse, c.address);
    EXPECT_EQ(CustomToast::warningToastOpen(), !c.latitude);
    if (c.toast.empty()) {
      EXPECT_FALSE(CustomToast::errorToastOpen()) << toastText();
    } else {
      EXPECT_NE(toastText().find(tr(c.toast)), std::string::npos) << toastText();
    }
    if (c.latitude && c.latitude != 4.05) {
      EXPECT_EQ(p.currentLongitude, 9.71);
    }
    if (geo->permission == LocationPermission::denied) {
      EXPECT_GE(geo->settingsOpened, 1);
    }
    idle();
  }
  state->currentUser->id = kUserId;
}

// Runs a check-in to its end, keeping the controller, and says when it ended.
QCoro::Task<> checkInUntilDone(std::shared_ptr<CheckPresenceController> controller, std::shared_ptr<bool> done) {
  co_await controller->checkIn();
  *done = true;
}

// A position source that never answers (the system's sources are Qt
// Positioning's; this one replays an empty file): the check-in waits for its
// deadline only, saying what it waits for, then records the arrival without a
// position; or the user cancels and nothing is recorded, at once.
TEST_F(CheckPresenceTest, ASilentPositionSourceMeetsItsDeadlineOrIsCancelled) {
  test::TempDir dir;
  const QString silent = QString::fromStdString((dir.path() / "silent.nmea").string());
  QFile(silent).open(QIODevice::WriteOnly);
  auto source = QtGeolocation::fromNmeaFile(silent);
  ServiceLocator::instance().remove<Geolocation>();
  ServiceLocator::instance().put<Geolocation>(source);
  struct Deadline {
    explicit Deadline(const char* ms) { qputenv("ZELVORA_POSITION_TIMEOUT_MS", ms); }
    ~Deadline() { qunsetenv("ZELVORA_POSITION_TIMEOUT_MS"); }
  };
  const auto overlay = AppLoadingOverlay::instance();

  {
    Deadline deadline("300");
    EXPECT_EQ(QtGeolocation::fixDeadline(), std::chrono::milliseconds(300));
    auto controller = std::make_shared<CheckPresenceController>();
    auto done = std::make_shared<bool>(false);
    startDetached(checkInUntilDone(controller, done), "test check-in");
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isCancellable() || *done; }, 20'000));
    EXPECT_EQ(overlay->view()->text().toStdString(), tr("Recherche de votre position..."));
    EXPECT_TRUE(overlay->view()->cancelButton()->isVisible());
    // In French, like every button beside it.
    EXPECT_EQ(overlay->view()->cancelButton()->text(), QStringLiteral("Annuler"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return *done; }, 20'000)) << "the deadline ends the wait";
    idle();
    const Presence p = today();
    ASSERT_TRUE(p.checkInAt);
    EXPECT_EQ(p.currentLatitude.value_or(0), 0.0) << "no made-up position";
    EXPECT_EQ(getDistanceFromOffice(p.currentLatitude, p.currentLongitude), "-");
    EXPECT_FALSE(p.checkInAdresse);
    expectSentWithoutPosition(kUserId);
    EXPECT_NE(toastText().find("Aucune position trouvée : arrivée enregistrée sans position"),
              std::string::npos)
        << toastText();
    EXPECT_EQ(addresses->lookups, 0);
    EXPECT_FALSE(overlay->isShowing());
    EXPECT_EQ(controller->checkState(), CheckState::atWork);
  }

  // Cancelled while the fix still runs: the step ends at once, nothing is
  // recorded, the stream stops; Escape does the same.
  stopListeningPositionUpdated();
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "Escape" : "Annuler");
    Deadline deadline("2000");
    state->currentUser->id = byKey ? 301 : 300;
    auto controller = std::make_shared<CheckPresenceController>();
    auto done = std::make_shared<bool>(false);
    startDetached(checkInUntilDone(controller, done), "test check-in");
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isCancellable(); }, 20'000));
    if (byKey) {
      QTest::keyClick(window.get(), Qt::Key_Escape);
    } else {
      QTest::mouseClick(overlay->view()->cancelButton(), Qt::LeftButton);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return *done; }, 1000));
    EXPECT_EQ(source->fixesRunning(), 1) << "ended before the fix";
    EXPECT_FALSE(overlay->isShowing());
    EXPECT_FALSE(isListeningPositionUpdated());
    PresenceServices services;
    EXPECT_FALSE(runTask(services.findPresenceForDay(*state->currentUser->id)).checkInAt);
    // The abandoned fix ends by its deadline, looking up no address.
    EXPECT_TRUE(QTest::qWaitFor([&] { return source->fixesRunning() == 0; }, 20'000));
    idle();
    EXPECT_EQ(addresses->lookups, 0);
  }
  state->currentUser->id = kUserId;
}

// A desktop without any position source (the system's default source, where no
// location service answers: the system bus it would answer on is out of reach
// here): the check-in and the check-out say so at once, and are recorded
// without a position, however long a fix may take where there is a source.
TEST_F(CheckPresenceTest, WithoutAPositionSourceCheckInAndOutSaySoAtOnce) {
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zelvora-test-bus");
  qputenv("ZELVORA_POSITION_TIMEOUT_MS", "60000");
  auto device = std::make_shared<QtGeolocation>();
  ServiceLocator::instance().remove<Geolocation>();
  ServiceLocator::instance().put<Geolocation>(device);
  auto controller = std::make_shared<CheckPresenceController>();
  run(controller->init());
  const struct {
    const char* what;
    std::function<QCoro::Task<>()> step;
    const char* told;
  } steps[] = {
      {"check-in", [&] { return controller->checkIn(); },
       "Aucune position trouvée : arrivée enregistrée sans position"},
      {"check-out", [&] { return controller->checkOut(); },
       "Aucune position trouvée : fin du service enregistrée sans position"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    now = now.addSeconds(3600);
    ToastQueue::instance().clear();
    auto done = std::make_shared<bool>(false);
    startDetached(
        [](QCoro::Task<> step, std::shared_ptr<bool> ended) -> QCoro::Task<> {
          co_await std::move(step);
          *ended = true;
        }(s.step(), done),
        "test presence step");
    // Far under the fix's 60 s: no wait for a position ran.
    ASSERT_TRUE(QTest::qWaitFor([&] { return *done; }, 30'000));
    EXPECT_EQ(device->fixesRunning(), 0);
    EXPECT_NE(toastText().find(tr("Location services are disabled.")), std::string::npos)
        << toastText();
    ASSERT_TRUE(ToastQueue::instance().closeCurrent());
    ASSERT_TRUE(QTest::qWaitFor([&] { return toastText().find(s.told) != std::string::npos; }, 5000))
        << toastText();
    EXPECT_FALSE(isListeningPositionUpdated());
    EXPECT_FALSE(AppLoadingOverlay::instance()->isShowing());
  }
  idle();
  const Presence p = today();
  EXPECT_TRUE(p.checkInAt);
  EXPECT_TRUE(p.checkOutAt);
  EXPECT_EQ(p.currentLatitude.value_or(0), 0.0);
  EXPECT_EQ(addresses->lookups, 0);
  qunsetenv("ZELVORA_POSITION_TIMEOUT_MS");
  qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

// A check-in or check-out saved meanwhile (another device or window) stays:
// the controller reads the stored record again before it writes.
TEST_F(CheckPresenceTest, AStaleCopyNeverOverwritesANewerCheckInOrCheckOut) {
  CheckPresenceController controller;
  run(controller.init());
  ASSERT_FALSE(controller.presence().checkInAt);
  Presence elsewhere = today();
  elsewhere.checkInAt = at(5, 6, 7, 45);
  elsewhere.checkInAdresse = "Ailleurs";
  save(elsewhere);

  run(controller.checkIn());
  Presence p = today();
  EXPECT_EQ(p.checkInAt, at(5, 6, 7, 45));
  EXPECT_EQ(p.checkInAdresse, "Ailleurs");  // read again: no second check-in
  EXPECT_EQ(controller.presence().checkInAt, at(5, 6, 7, 45));

  // The tap follows the stored record: a check-out from 07:45.
  now = at(5, 6, 15, 45);
  run(controller.markPresence());
  p = today();
  EXPECT_EQ(p.heureCumuleDuJour, 8.0);

  p.checkOutAt = at(5, 6, 15, 0);
  p.heureCumuleDuJour = 7.25;
  save(p);
  now = at(5, 6, 17, 0);
  run(controller.checkOut());
  EXPECT_EQ(today().heureCumuleDuJour, 7.25);
}

// The stream writes the position fields only, over the record as stored now.
TEST_F(CheckPresenceTest, TheStreamChangesOnlyThePositionFields) {
  CheckPresenceController controller;
  run(controller.checkIn());
  ASSERT_TRUE(isListeningPositionUpdated());
  Presence checkedOut = today();
  checkedOut.checkOutAt = at(5, 6, 12, 0);
  checkedOut.heureCumuleDuJour = 3.9;
  save(checkedOut);

  geo->push(GeoPosition{.latitude = 4.05, .longitude = 9.7});    // the first event
  idle();
  geo->push(GeoPosition{.latitude = 4.0504, .longitude = 9.7});  // 45 m: no event
  idle();
  EXPECT_EQ(today().currentLatitude, 4.05);
  geo->push(GeoPosition{.latitude = 4.0554, .longitude = 9.7});  // 600 m
  idle();
  const Presence p = today();
  EXPECT_EQ(p.currentLatitude, 4.0554);
  EXPECT_EQ(p.currentLongitude, 9.7);
  EXPECT_EQ(p.checkOutAt, at(5, 6, 12, 0));
  EXPECT_EQ(p.heureCumuleDuJour, 3.9);
  EXPECT_EQ(p.checkInAt, checkedOut.checkInAt);
}

// The day is the UTC one: late in the evening west of UTC a check-in belongs
// to the next UTC day, just after local midnight in Douala to the day before.
TEST_F(CheckPresenceTest, TheDayBoundaryIsMidnightUtc) {
  struct Case {
    const char* tz;
    int month, day, hour, minute;  // local wall time in 2024
    int utcDay;                    // the day of May it is filed under
  };
  std::int64_t user = 200;
  for (const Case& c : {Case{"EST5", 5, 6, 23, 30, 7}, Case{"Africa/Douala", 5, 7, 0, 30, 6},
                        Case{"Africa/Douala", 5, 7, 1, 0, 7}}) {
    SCOPED_TRACE(c.tz);
    test::ScopedTz zone(c.tz);
    now = DateTime::local(2024, c.month, c.day, c.hour, c.minute);
    const std::int64_t expected = 19844 + c.utcDay - 1;  // 2024-05-01 is day 19844
    // Yesterday's hours are carried into the same month.
    state->currentUser->id = ++user;
    put(Presence{.id = 900 + user, .structureId = kStructureId,
                                            .userAccountId = user, .dayId = expected - 1,
                                            .heureCumuleDuJour = 6.0});
    CheckPresenceController controller;
    run(controller.checkIn());
    PresenceServices services;
    const Presence p = runTask(services.findPresenceForDay(user));
    EXPECT_EQ(p.dayId, expected);
    EXPECT_TRUE(p.checkInAt);
    EXPECT_EQ(p.heureCumuleDuMois, 6.0);
    EXPECT_EQ(runTask(services.findPresenceForHier(user))->id, 900 + user);
    idle();
  }
  state->currentUser->id = kUserId;
}

// ---- The control in the top bar ----

class CheckPresenceWidgetTest : public CheckPresenceTest {
 protected:
  CheckPresenceWidget* control() {
    auto* icon = new QLabel(QStringLiteral("☑"));
    icon->setFixedSize(29, 29);
    auto* w = place(new CheckPresenceWidget(icon));
    w->move(600, 20);
    idle();
    return w;
  }
  void shoot(const QString& name) {
    const QString dir = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/attendance_") + name + QStringLiteral(".png");
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
  }
};

TEST_F(CheckPresenceWidgetTest, TheDotAndThePopoverFollowTheDay) {
  now = at(5, 6, 7, 30);
  CheckPresenceWidget* w = control();
  EXPECT_EQ(w->dotState(), CheckState::none);
  EXPECT_FALSE(w->dot()->isVisible());

  now = at(5, 6, 8, 30);
  w = control();
  EXPECT_EQ(w->dotState(), CheckState::arrival);
  EXPECT_TRUE(w->dot()->isVisible());
  EXPECT_NE(w->dot()->styleSheet().indexOf(QStringLiteral("244, 67, 54")), -1);

  w->tap();
  idle();
  ASSERT_NE(w->popoverButton(), nullptr);
  const auto* label = w->popoverButton()->findChild<QLabel*>();
  EXPECT_EQ(label->text().toStdString(), tr("Cliquer ici pour marquer votre arrivée"));
  shoot("check_in_desktop");
  QTest::mouseClick(w->popoverButton(), Qt::LeftButton);
  idle();
  EXPECT_EQ(w->popoverButton(), nullptr);
  EXPECT_TRUE(today().checkInAt);
  EXPECT_EQ(w->dotState(), CheckState::atWork);
  EXPECT_NE(w->dot()->styleSheet().indexOf(QStringLiteral("76, 175, 80")), -1);

  w->tap();
  idle();
  ASSERT_NE(w->popoverButton(), nullptr);
  EXPECT_EQ(w->popoverButton()->findChild<QLabel*>()->text().toStdString(),
            tr("Cliquer ici pour marquer la fin du service"));
  Navigator::instance().back();
  idle();
}

// Without planned hours: red until the check-in, green while at work, none
// once checked out.
TEST_F(CheckPresenceWidgetTest, WithoutPlannedHoursTheDotIsGreenUntilTheCheckOut) {
  state->currentUser->checkInAt.reset();
  state->currentUser->checkOutAt.reset();
  now = at(5, 6, 21, 0);
  CheckPresenceWidget* w = control();
  EXPECT_EQ(w->dotState(), CheckState::arrival);
  struct Step {
    const char* what;
    CheckState state;
    const char* colour;  // null: no dot
  };
  for (const Step& step : {Step{"checked in", CheckState::atWork, "76, 175, 80"},
                           Step{"checked out", CheckState::none, nullptr}}) {
    SCOPED_TRACE(step.what);
    w->tap();
    idle();
    ASSERT_NE(w->popoverButton(), nullptr);
    QTest::mouseClick(w->popoverButton(), Qt::LeftButton);
    idle();
    now = now.addSeconds(3600);
    EXPECT_EQ(w->dotState(), step.state);
    EXPECT_EQ(w->dot()->isVisible(), step.colour != nullptr);
    if (step.colour) {
      EXPECT_NE(w->dot()->styleSheet().indexOf(QLatin1String(step.colour)), -1);
    }
  }
  EXPECT_TRUE(today().checkOutAt);
}

TEST_F(CheckPresenceWidgetTest, WithoutInternetNothingOpensAndNothingIsStored) {
  now = at(5, 6, 9, 0);
  CheckPresenceWidget* w = control();
  probe->setConnected(false);
  w->tap();
  idle();
  EXPECT_EQ(w->popoverButton(), nullptr);
  EXPECT_NE(toastText().find(tr("Pas de connection internet")), std::string::npos) << toastText();
  probe->setConnected(true);
  EXPECT_FALSE(today().checkInAt);
}

TEST_F(CheckPresenceWidgetTest, PhonePopover) {
  ScopedPlatformKind phone(PlatformKind::phone);
  window->resize(390, 700);
  now = at(5, 6, 9, 0);
  CheckPresenceWidget* w = control();
  w->move(250, 20);
  w->tap();
  idle();
  ASSERT_NE(w->popoverButton(), nullptr);
  shoot("check_in_phone");
  Navigator::instance().back();
  idle();
}

}  // namespace
}  // namespace zelvora
