// Collaborators and the profile: a manager creating a collaborator with a
// role, changing the role, the collaborator signing in (the menu follows the
// role), one's own profile, and the rules that keep passwords and the last
// manager safe; against the real database and the loopback backend.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <QTest>

#include "core/clock.h"
#include "core/platform.h"
#include "domain/providers/password_hashes.h"
#include "infrastructure/dal/services/login_services.h"
#include "infrastructure/dal/services/presence_services.h"
#include "platform/location/fixed_geolocation.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/hex_color.h"
#include "presentation/core/time_picker_dialog.h"
#include "presentation/core/x_date_and_time_picker.h"
#include "presentation/core/location.h"
#include "presentation/gestion_presences/controllers/check_presence_controller.h"
#include "presentation/core/components/user_account_card.h"
#include "presentation/core/components/user_account_card_add.h"
#include "presentation/gestion_client/contacts_fixture.h"
#include "presentation/gestion_collaborateurs/controllers/user_account_controller.h"
#include "presentation/gestion_collaborateurs/gestion_user_account_screen.h"
#include "presentation/main/drawer_list_tile.h"
#include "presentation/main/side_menu.h"

namespace zelvora {
namespace {

// Exercises the account pages through their own widgets, then reads the outcome from the places an
// account leaves traces: the local database, the password hashes in the preferences, the signed-in
// user's state, the toasts and the requests the loopback backend recorded. The fixture stores the
// signed-in manager Awa before each test, and its helpers write accounts straight into the
// database, find a card by first name, and create "Binta" through the form. A save or a reload
// ends later than the click that starts it, so the tests wait with saved(), idle() or waitFor()
// before they read. Widgets are fetched again after a page is reopened, because each opening may
// build a new form.
constexpr const char* kPassword = "s3cret#pa&ss";

class CollaboratorPagesTest : public test::ContactsFixture {
 protected:
  void SetUp() override {
    // The base goes first: store() writes through db, which is inherited from it. Awa is therefore
    // part of each list the tests read, which is why TheListFollowsTheStore starts from exactly
    // {"Awa"}.
    ContactsFixture::SetUp();
    // The signed-in manager, stored like any account of the structure.
    store({.id = kUserId, .phone = "690000000", .firstName = "Awa", .lastName = "Ndiaye",
           .role = UserRole::MANAGER});
  }

  GestionUserAccountScreen* list() const { return screen<GestionUserAccountScreen>(); }
  // Looked up on each call instead of being kept in the fixture, so a test gets the controller
  // registered at that moment; the page has to be open before its presences are asked for.
  std::shared_ptr<UserAccountController> controller() const {
    return ServiceLocator::instance().find<UserAccountController>();
  }

  // Takes a copy and overwrites its structure, owner, enabled flag and update time, so values a
  // caller gives for those four are lost. The whole record is put under its id: storing an id
  // again replaces the account, and a field left out of the second call is empty afterwards.
  void store(UserAccount a) {
    a.structureId = kStructureId;
    a.apiObjetId = kAccount;
    a.enabled = true;
    a.updateAt = Clock::now();
    db->collection<UserAccount>().put(a);
  }

  // Empty when no account has this id. The tests dereference the result directly, so the id must
  // have been stored before. A deleted account still comes back, with deleteAt set, and this is
  // how the tests tell a deletion from a refusal.
  std::optional<UserAccount> stored(std::int64_t id) const {
    return db->collection<UserAccount>().get(id);
  }

  // Reads the model behind the list view, not the controller or the database, so it proves what
  // the page shows and in which order. An account without a first name counts as an empty string.
  std::vector<std::string> shownNames() const {
    std::vector<std::string> names;
    QAbstractItemModel* shown = list()->page()->listView()->model();
    for (int r = 0; r < shown->rowCount(); ++r) {
      names.push_back(
          RecordListModel::recordAt<UserAccount>(shown->index(r, 0))->firstName.value_or(""));
    }
    return names;
  }

  // Gives the first row with this name, or -1. Rows move when accounts come and go, so callers ask
  // again before each trigger instead of keeping a number.
  int rowOf(const char* firstName) const {
    const std::vector<std::string> names = shownNames();
    const auto it = std::find(names.begin(), names.end(), firstName);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
  }

  // The entries of the side menu the signed-in user gets.
  static std::vector<std::string> menuEntries() {
    // Takes no user: the menu finds the signed-in one by itself, so the session must be updated
    // before this is called. The callbacks do nothing because only the titles are read.
    SideMenu menu(QStringLiteral("1.0"), [] {}, [] {}, [](const QVariant&) {}, false);
    std::vector<std::string> out;
    for (DrawerListTile* tile : menu.tiles()) out.push_back(tile->title().toStdString());
    return out;
  }

  // The passwords the account pushes carried, in the order sent.
  std::vector<std::string> pushedPasswords() const {
    // Each push holds an array of accounts, and those without a "password" key are skipped. An
    // empty result therefore means that no push carried a password. The creation request goes to
    // another address and is not counted here.
    std::vector<std::string> out;
    for (const auto& request : backend.requestsTo("/api/sync/user_accounts")) {
      for (const Json& account : request.jsonBody()) {
        if (account.contains("password")) out.push_back(account.at("password").get<std::string>());
      }
    }
    return out;
  }

  // Creates "Binta" as `role` through the form page.
  std::int64_t create(UserRole role) {
    // The form is pushed on top of the list, so a successful save returns to the list and the new
    // row can be read from it. The checks in this helper are EXPECT and not ASSERT, since a fatal
    // googletest assertion cannot be used in a function that returns a value.
    openPage("/employers");
    router->push("/employers/create");
    UserAccountCardAdd* form = screen<AddUserAccountScreen>()->form();
    type(form->field("firstName"), "Binta");
    type(form->field("lastName"), "Sow");
    type(form->field("phone"), "690000001");
    // The drop-down is chosen by position, so the role is first turned into its index; the test
    // then does not depend on the order of the entries.
    form->roleField()->choose(form->roleField()->indexOf(role));
    type(form->field("password"), kPassword);
    click(form->saveButton());
    EXPECT_TRUE(saved());
    // A toast starts with its kind, and "success" is 7 characters long; the rest of the text is
    // left free.
    EXPECT_EQ(toast().substr(0, 7), "success");
    const int row = rowOf("Binta");
    // 0 stands for "not created", and the caller checks for an id above 0 before using it.
    if (row < 0) return 0;
    return *RecordListModel::recordAt<UserAccount>(list()->page()->listView()->model()->index(row, 0))
                ->id;
  }
};

// Accounts stored or deleted elsewhere (a pull) show on the open page at once.
TEST_F(CollaboratorPagesTest, TheListFollowsTheStore) {
  openPage("/employers");
  ASSERT_EQ(shownNames(), std::vector<std::string>{"Awa"});
  // Written to the database behind the controller's back, as a pull would do. Nothing asks the
  // page to reload, so the new row can only come from the page following the store.
  store({.id = 7, .phone = "690000007", .firstName = "Fanta", .role = UserRole::EMPLOYER});
  idle();
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"Fanta", "Awa"}));
  UserAccount gone = *stored(7);
  // Deletion is a mark and not a removal: the record stays in the collection with deleteAt set,
  // and the list has to leave it out.
  gone.deleteAt = Clock::now();
  store(gone);
  idle();
  EXPECT_EQ(shownNames(), std::vector<std::string>{"Awa"});
}

// A check-in from the top bar's control shows on the collaborator's card at
// once, and a check-in without a position is still recorded.
TEST_F(CollaboratorPagesTest, ACheckInShowsOnTheCardAtOnce) {
  auto geo = std::make_shared<FixedGeolocation>();
  // An empty position plays a device that cannot tell where it is. The service is removed and put
  // again so that the check-in finds this one.
  geo->position.reset();
  ServiceLocator::instance().remove<Geolocation>();
  ServiceLocator::instance().put<Geolocation>(geo);
  openPage("/employers");
  // The presence is made while the page loads its cards, so it may not be there yet. The ASSERT
  // also protects the lines below, which dereference the result without a check.
  ASSERT_TRUE(waitFor([&] { return controller()->presenceOf(kUserId) != nullptr; }));
  EXPECT_EQ(UserAccountCard::presenceLabel(*controller()->presenceOf(kUserId)), "Absent(e) aujourd'hui");

  CheckPresenceController control;
  test::runTask(control.checkIn());
  // Waits on the controller's own presence, the one the card reads. The check-in is made by a
  // separate controller, so this passes only if the change travels from one to the other.
  EXPECT_TRUE(waitFor([&] { return controller()->presenceOf(kUserId)->checkInAt.has_value(); }));
  EXPECT_EQ(UserAccountCard::presenceLabel(*controller()->presenceOf(kUserId)), "Présent(e) aujourd'hui");
  // Position listening ends before the service is taken away, and the service is taken away
  // because the locator is a single instance that outlives this test.
  stopListeningPositionUpdated();
  ServiceLocator::instance().remove<Geolocation>();
}

// The form's planned hours: a new collaborator's show the 08:00 and 18:00 he
// would get; the hours typed are the ones created, to the minute; the form of
// a stored collaborator shows his.
TEST_F(CollaboratorPagesTest, TheFormShowsAndCreatesThePlannedHours) {
  openPage("/employers");
  router->push("/employers/create");
  UserAccountCardAdd* form = screen<AddUserAccountScreen>()->form();
  // The pickers are found by object name, and findChild gives null for an unknown name or type,
  // hence the two checks before the first use.
  auto* in = form->findChild<XDateAndTimePicker*>("checkInAt");
  auto* out = form->findChild<XDateAndTimePicker*>("checkOutAt");
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  // The picker writes the hour without a leading zero, "8:00", while hourOf below pads it to "08";
  // the two kinds of expected text are not interchangeable.
  EXPECT_EQ(in->shownText(), "8:00");
  EXPECT_EQ(out->shownText(), "18:00");
  type(form->field("firstName"), "Binta");
  type(form->field("lastName"), "Sow");
  type(form->field("phone"), "690000001");
  type(form->field("password"), kPassword);
  // Opens the picker with a real click, sets the time in its dialog and confirms. An ASSERT in
  // here leaves only the lambda, not the test; the cast gives null if the open dialog is of
  // another type.
  const auto pickTime = [](XDateAndTimePicker* picker, QTime time) {
    QTest::mouseClick(picker, Qt::LeftButton);
    auto* dialog = qobject_cast<TimePickerDialog*>(picker->openDialog());
    ASSERT_NE(dialog, nullptr);
    dialog->timeEdit()->setTime(time);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
  };
  pickTime(in, QTime(7, 30));
  pickTime(out, QTime(16, 15));
  EXPECT_EQ(in->shownText(), "7:30");
  click(form->saveButton());
  ASSERT_TRUE(saved());
  const int row = rowOf("Binta");
  ASSERT_GE(row, 0);
  const std::int64_t id =
      *RecordListModel::recordAt<UserAccount>(list()->page()->listView()->model()->index(row, 0))->id;
  // Seconds are part of the text on purpose: 7:30 has to be stored as "07:30:00", so seconds left
  // over from the current time would fail. An hour never stored reads "none".
  const auto hourOf = [](const std::optional<DateTime>& d) {
    if (!d) return std::string("none");
    const DateTimeFields f = d->fields();
    return fmt::format("{:02}:{:02}:{:02}", f.hour, f.minute, f.second);
  };
  EXPECT_EQ(hourOf(stored(id)->checkInAt), "07:30:00");
  EXPECT_EQ(hourOf(stored(id)->checkOutAt), "16:15:00");

  // Reopened from the list, so the pickers are filled from the stored account and no longer from
  // what was typed. The old form pointer is replaced before it is used again.
  list()->trigger("edit", rowOf("Binta"));
  form = screen<AddUserAccountScreen>()->form();
  EXPECT_EQ(form->findChild<XDateAndTimePicker*>("checkInAt")->shownText(), "7:30");
  EXPECT_EQ(form->findChild<XDateAndTimePicker*>("checkOutAt")->shownText(), "16:15");
}

TEST_F(CollaboratorPagesTest, CreatedCollaboratorSignsInWithTheMenuOfItsChangedRole) {
  // Created as COMPTABLE so that the later change to EMPLOYER can be seen in the store, in what is
  // pushed and in the menu.
  const std::int64_t id = create(UserRole::COMPTABLE);
  ASSERT_GT(id, 0);
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/employers"});
  // The backend got the password; the device keeps only its hash.
  const auto creations = backend.requestsTo("/api/auth/create/user");
  // Exactly one creation: a save that sent the account twice would fail here, and front() needs at
  // least one request.
  ASSERT_EQ(creations.size(), 1u);
  EXPECT_EQ(creations.front().jsonBody().at("password"), kPassword);
  EXPECT_EQ(creations.front().jsonBody().at("role"), "COMPTABLE");
  ASSERT_TRUE(stored(id));
  // The record must carry no password at all. The hash lives in the preferences under the
  // account's id, which is what lets the sign-in below be checked on this device.
  EXPECT_FALSE(stored(id)->password.has_value());
  EXPECT_TRUE(PasswordHashes(*prefs).matches(id, kPassword));
  // Showing the card creates the collaborator's presence of today.
  ASSERT_TRUE(waitFor([&] { return controller()->presenceOf(id) != nullptr; }));
  EXPECT_EQ(UserAccountCard::presenceLabel(*controller()->presenceOf(id)), "Absent(e) aujourd'hui");

  // The manager changes the role, leaving the password field empty.
  list()->trigger("edit", rowOf("Binta"));
  ASSERT_EQ(router->currentRoute(), "/employers/create");
  UserAccountCardAdd* form = screen<AddUserAccountScreen>()->form();
  // The field starts empty even though a password exists. Saved like this, empty means
  // "unchanged": the hash still matches afterwards and no push carries a password.
  EXPECT_TRUE(form->field("password")->text().isEmpty());
  form->roleField()->choose(form->roleField()->indexOf(UserRole::EMPLOYER));
  click(form->saveButton());
  ASSERT_TRUE(saved());
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/employers"});
  EXPECT_EQ(stored(id)->role, UserRole::EMPLOYER);
  EXPECT_TRUE(PasswordHashes(*prefs).matches(id, kPassword));  // kept
  idle();
  EXPECT_TRUE(pushedPasswords().empty());
  for (const Json& pushed : backend.records("user_accounts")) {
    if (pushed.at("id") == id) {
      EXPECT_EQ(pushed.at("role"), "EMPLOYER");
    }
  }

  // Binta signs in on this device: her menu is an employee's.
  LoginServices login;
  // Filled by the callback through a reference, so it is declared outside it. Any status other
  // than 200 leaves it empty and the ASSERT below stops the test before the session is touched.
  std::optional<UserAccount> signedIn;
  LoginResult result = [&](const std::string&, int status, const std::optional<UserAccount>& a) {
    if (status == 200) signedIn = a;
  };
  test::runTask(login.loginUser("690000001", kPassword, std::move(result)));
  ASSERT_TRUE(signedIn);
  // The session has to change first: both the menu and the route check take the role from the
  // signed-in user. For this employee the menu has four entries and "/employers" is refused.
  state->updateUsersSessionInfo(*signedIn);
  EXPECT_EQ(menuEntries(), (std::vector<std::string>{"Caisse", "Ventes", "Planning", "Pense bête"}));
  EXPECT_FALSE(Routes::roleController("/employers"));
}

TEST_F(CollaboratorPagesTest, ProfileEditsOnesOwnAccountButNeverItsRole) {
  // SetUp stored Awa as a manager, so the role is changed in the session, in the store and in the
  // user loaded from it. If they disagreed, the role checks at the end would prove nothing.
  signIn(UserRole::COMPTABLE);
  store({.id = kUserId, .phone = "690000000", .firstName = "Awa", .lastName = "Ndiaye",
         .role = UserRole::COMPTABLE});
  state->updateUsersSessionInfo(*stored(kUserId));
  openPage("/profile");
  UserAccountCardAdd* form = screen<AddUserAccountScreen>()->form();
  ASSERT_NE(form, nullptr);
  // One's own form has the palette but no role row; the form of another account has it the other
  // way round, as CardsAndFormFollowWhoIsLooking shows.
  EXPECT_EQ(form->roleField(), nullptr);
  EXPECT_NE(form->paletteButton(), nullptr);
  EXPECT_TRUE(form->field("password")->text().isEmpty());
  type(form->field("lastName"), "Diallo");
  form->account()->role = UserRole::MANAGER;  // a forged raise goes nowhere
  click(form->saveButton());
  ASSERT_TRUE(saved());
  EXPECT_EQ(toast().substr(0, 7), "success");
  EXPECT_EQ(stored(kUserId)->lastName, "Diallo");
  EXPECT_EQ(stored(kUserId)->role, UserRole::COMPTABLE);
  // A save of one's own account has to reach the session too, otherwise the rest of the app would
  // go on showing the old last name. The role stays as stored, and the session holds no password.
  EXPECT_EQ(state->currentUser->lastName, "Diallo");
  EXPECT_EQ(state->currentUser->role, UserRole::COMPTABLE);
  EXPECT_FALSE(state->currentUser->password.has_value());
  EXPECT_EQ(prefs->value("userAccountId").toLongLong(), kUserId);

  // A new password from the profile becomes the device's hash and reaches
  // the backend in one push of the account, which then signs in with it.
  idle();
  // The push of the last name is let through first, then the journal is emptied, so
  // pushedPasswords() sees only what follows. The backend knows the account under the old
  // password, which makes the two sign-ins below tell whether the new one replaced it.
  backend.addAccount(Json{{"id", kUserId}, {"phone", "690000000"}}, "anc1en#mot");
  backend.clearJournal();
  openPage("/profile");
  form = screen<AddUserAccountScreen>()->form();
  // "short" has 5 characters, under the minimum of 8, so the save is stopped with a message on the
  // field; "n0uveau#mot" has 11 and passes.
  type(form->field("password"), "short");
  click(form->saveButton());
  EXPECT_EQ(form->field("password")->errorText(), "password must be at least 8 digits long");
  type(form->field("password"), "n0uveau#mot");
  click(form->saveButton());
  ASSERT_TRUE(saved());
  EXPECT_TRUE(PasswordHashes(*prefs).matches(kUserId, "n0uveau#mot"));
  EXPECT_FALSE(stored(kUserId)->password.has_value());
  // After the save the plain password is gone from the form's account and from its field as well,
  // so a second press on save cannot send it again.
  EXPECT_FALSE(form->account()->password.has_value());
  EXPECT_TRUE(form->field("password")->text().isEmpty());
  idle();
  EXPECT_EQ(pushedPasswords(), std::vector<std::string>{"n0uveau#mot"});
  // The new password must open the account and the old one must not: a backend that accepted both,
  // or kept the old one, fails on one of the two rounds.
  for (const auto& [password, status] : {std::pair{"n0uveau#mot", 200}, {"anc1en#mot", 401}}) {
    int answered = 0;
    try {
      answered = test::runTask(client->post(
                                   std::string("/api/auth/login"), std::string(),
                                   HttpRequest::Pairs{{"phoneOrEmail", "690000000"},
                                                      {"password", password}}))
                     .status;
    } catch (const HttpError& e) {
      // A refused request can arrive as an exception instead of a reply, so the status is taken
      // from whichever comes; 0 would mean that neither did.
      answered = e.status();
    }
    EXPECT_EQ(answered, status) << password;
  }
}

// A colour picked on the profile is stored onto the stored account alone: a
// last name typed and not saved stays in the form, and neither the store nor
// the signed-in person takes it until "Enregistre".
TEST_F(CollaboratorPagesTest, ThePaletteStoresTheColourAlone) {
  // The session is loaded from the stored account, so the store and the signed-in person start
  // with the same last name and colour.
  state->updateUsersSessionInfo(*stored(kUserId));
  openPage("/profile");
  UserAccountCardAdd* form = screen<AddUserAccountScreen>()->form();
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->paletteButton(), nullptr);
  type(form->field("lastName"), "Diallo");
  click(form->paletteButton());
  // The swatches are named by their position, so "color5" is entry 5 of paletteColors(), the
  // colour read just below.
  XButton* swatch = popoverButton("color5");
  ASSERT_NE(swatch, nullptr);
  const QColor picked = UserAccountCardAdd::paletteColors()[5];
  // rgba() packs the colour with alpha first, and toHex turns it into the text kept on an account,
  // of the form "#FF43A047".
  const std::string hex = HexColor::toHex(Color{static_cast<std::uint32_t>(picked.rgba())});
  // If the avatar already had this colour, the checks after the click would pass without the click
  // having done anything.
  ASSERT_NE(form->photo()->background(), picked);
  click(swatch);
  // The avatar shows it at once, beside the picture icon.
  EXPECT_EQ(form->photo()->background(), picked);
  // Samples the drawn avatar 8 pixels from its left edge at half height, beside the icon, to prove
  // that the colour is painted and not only remembered.
  EXPECT_EQ(form->photo()->grab().toImage().pixelColor(8, form->photo()->height() / 2), picked);
  // Waits for the store and for the loading overlay: the colour can be written while the overlay
  // still covers the form.
  ASSERT_TRUE(waitFor([&] {
    return stored(kUserId)->color == hex && !AppLoadingOverlay::instance()->isShowing();
  }));
  idle();
  EXPECT_EQ(stored(kUserId)->lastName, "Ndiaye");
  EXPECT_EQ(stored(kUserId)->firstName, "Awa");
  EXPECT_EQ(state->currentUser->color, hex);
  EXPECT_EQ(state->currentUser->lastName, "Ndiaye");
  // The same form object must still be on the page. Had the store's change rebuilt it, the typed
  // name would be lost and this pointer would no longer be valid.
  ASSERT_EQ(screen<AddUserAccountScreen>()->form(), form);
  EXPECT_EQ(form->field("lastName")->text(), "Diallo");
  EXPECT_EQ(form->photo()->background(), picked);

  click(form->saveButton());
  ASSERT_TRUE(saved());
  EXPECT_EQ(stored(kUserId)->lastName, "Diallo");
  EXPECT_EQ(stored(kUserId)->color, hex);
  EXPECT_EQ(state->currentUser->lastName, "Diallo");
}

TEST_F(CollaboratorPagesTest, TheLastManagerStays) {
  // Awa becomes a GERANT here, which leaves Chantal as the only MANAGER of the structure.
  signIn(UserRole::GERANT);
  store({.id = kUserId, .phone = "690000000", .firstName = "Awa", .role = UserRole::GERANT});
  store({.id = 3, .phone = "690000003", .firstName = "Chantal", .role = UserRole::MANAGER});
  openPage("/employers");
  auto c = controller();
  const std::string refused = UserAccountController::kLastManager;

  // Demoting the only manager is refused with its message; nothing is stored.
  auto demoted = std::make_shared<UserAccount>(*stored(3));
  // The change is made on a copy of the stored account, so the record in the store can only change
  // if the controller accepts the update.
  demoted->role = UserRole::EMPLOYER;
  test::runTask(c->updateUserAccount(demoted));
  EXPECT_EQ(stored(3)->role, UserRole::MANAGER);
  EXPECT_EQ(toast().substr(0, 5), "error");
  EXPECT_NE(toast().find(refused), std::string::npos) << toast();
  // Emptied so that the next refusal is read from its own toast and not from this one, which has
  // the same message.
  ToastQueue::instance().clear();

  // So is deleting it from its card.
  list()->trigger("delete", rowOf("Chantal"));
  // Deleting asks for confirmation first, so the refusal comes only after "continue" is pressed.
  click(popoverButton("continue"));
  idle();
  EXPECT_NE(toast().find(refused), std::string::npos) << toast();
  EXPECT_FALSE(stored(3)->deleteAt.has_value());
  EXPECT_EQ(shownNames().size(), 2u);
  ToastQueue::instance().clear();

  // One's own account is never deleted from here.
  test::runTask(c->deletedUserAccount(*stored(kUserId)));
  EXPECT_FALSE(stored(kUserId)->deleteAt.has_value());

  // With a second manager, the first may go.
  store({.id = 4, .phone = "690000004", .firstName = "Dina", .role = UserRole::MANAGER});
  // Dina was written straight to the database, so the controller reloads its accounts before it is
  // asked whether another manager remains.
  test::runTask(c->getAllUserAccount());
  test::runTask(c->deletedUserAccount(*stored(3)));
  EXPECT_TRUE(stored(3)->deleteAt.has_value());
  // With Chantal deleted, Dina is the only manager left and the rule applies to her. refusal()
  // gives the message itself, with no need to attempt the change.
  EXPECT_EQ(c->refusal(*stored(4), true), QString::fromStdString(refused));
}

TEST_F(CollaboratorPagesTest, CardsAndFormFollowWhoIsLooking) {
  store({.id = 2, .phone = "690000002", .firstName = "Binta", .role = std::nullopt});
  openPage("/employers");
  // The buttons of a card are painted by the delegate and are not widgets, so they are asked for
  // by geometry: the rectangle of the row is reduced to the card's content, and the delegate lists
  // the areas in it.
  auto areas = [&](const char* name) {
    std::vector<QString> out;
    QListView* view = list()->page()->listView();
    const QModelIndex index = view->model()->index(rowOf(name), 0);
    for (const auto& a :
         list()->cards()->actionAreas(ActionCardDelegate::contentRect(view->visualRect(index)), index))
      out.push_back(a.action);
    return out;
  };
  EXPECT_EQ(areas("Awa"), std::vector<QString>{"presence"});  // one's own card
  EXPECT_EQ(areas("Binta"), (std::vector<QString>{"contact", "edit", "delete", "presence"}));
  // Without a role the card reads "Gerant(e)", whereas the form opened below preselects EMPLOYER.
  EXPECT_EQ(UserAccountCard::roleLabel(*stored(2)), "Gerant(e)");

  list()->trigger("presence", rowOf("Binta"));
  // "/presence" belongs to another page; it opens with the collaborator's id.
  EXPECT_EQ(router->currentRoute(), "/presence");
  router->back();

  // Another account's form: the role row (EMPLOYER for none), no palette.
  list()->trigger("edit", rowOf("Binta"));
  UserAccountCardAdd* form = screen<AddUserAccountScreen>()->form();
  ASSERT_NE(form->roleField(), nullptr);
  EXPECT_EQ(form->roleField()->value(), UserRole::EMPLOYER);
  EXPECT_EQ(form->paletteButton(), nullptr);
  // The message appears while typing, with no press on save; four digits are neither a phone
  // number nor an email.
  type(form->field("phone"), "1234");
  EXPECT_EQ(form->field("phone")->errorText(), "invalid email or phone number");
  router->back();

  // A new account needs a password; an accountant gets no creation form.
  UserAccountCardAdd fresh(std::make_shared<UserAccount>(), {}, {});
  // Built outside the router, on an account without an id, which is what makes it a creation and
  // the password required.
  fresh.show();
  click(fresh.saveButton());
  EXPECT_EQ(fresh.field("password")->errorText(), "password is required");
  // The accountant signs in before the second form is built, because the form decides from the
  // signed-in user whether to show its fields or the broken link page.
  signIn(UserRole::COMPTABLE);
  UserAccountCardAdd refused(std::make_shared<UserAccount>(), {}, {});
  EXPECT_FALSE(refused.allowed());
  EXPECT_NE(refused.findChild<BrokenLink*>(), nullptr);
}

TEST_F(CollaboratorPagesTest, FormNeverShowsAStoredPassword) {
  auto account = std::make_shared<UserAccount>(UserAccount{.id = 2, .firstName = "Binta"});
  // Set on the account before the form receives it, as could happen right after a creation.
  // Neither the field nor the account the form would save may carry it on.
  account->password = "in-memory#secret";
  UserAccountCardAdd form(account, {}, {});
  EXPECT_TRUE(form.field("password")->text().isEmpty());
  EXPECT_FALSE(form.account()->password.has_value());
  EXPECT_TRUE(form.field("password")->isObscured());
}

TEST_F(CollaboratorPagesTest, Screenshots) {
  store({.id = 2, .phone = "690000002", .firstName = "Binta", .lastName = "Sow",
         .role = UserRole::EMPLOYER, .color = "#FF43A047"});
  store({.id = 3, .phone = "chantal@shop.cm", .firstName = "Chantal", .lastName = "Mbarga",
         .role = UserRole::COMPTABLE, .color = "#FFE53935"});
  for (PlatformKind kind : {PlatformKind::desktop, PlatformKind::phone}) {
    // The kind is set before the page is opened, so that the page is built for it; the window and
    // the pages area are then resized together.
    Platform::setKind(kind);
    const bool phone = kind == PlatformKind::phone;
    const QSize size = phone ? QSize(400, 800) : QSize(851, 650);
    const QString suffix = phone ? "_phone" : "_desktop";
    window->resize(size);
    pages->setGeometry(QRect(QPoint(0, 0), size));
    openPage("/employers");
    // The cards show a presence that arrives later, so the picture waits for that of Chantal, id
    // 3; the three cards expected are Awa, Binta and Chantal.
    waitFor([&] { return controller()->presenceOf(3) != nullptr; });
    shoot("collaborateurs_list" + suffix, size);
    expectCardsInView(list()->page()->listView(), 3);
    openPage("/profile");
    shoot("collaborateurs_profile" + suffix, size);
    UserAccountCardAdd* form = screen<AddUserAccountScreen>()->form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->field("firstName")->text(), "Awa");
    EXPECT_TRUE(form->field("firstName")->isVisible());
    EXPECT_NE(form->paletteButton(), nullptr);
    // Checked on both kinds: whatever the layout, one's own form has the palette and no role row.
    EXPECT_EQ(form->roleField(), nullptr);
  }
}

}  // namespace
}  // namespace zelvora
