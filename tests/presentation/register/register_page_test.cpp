// Registration of a new account and the structures list, end to end against
// the loopback backend: the wizard's steps and rules, failures and retries,
// picture picks, and switching the structure in use.
#include <gtest/gtest.h>

#include "infrastructure/dal/services/equipement_services.h"

#include <QWheelEvent>

#include "presentation/register/reglage_screen.h"
#include "register_fixture.h"

namespace zelvora {
namespace {

using test::RegisterPageTest;
using test::kPassword;

TEST(RegisterRulesTest, EachValidatorGivesTheMessageOfItsFirstFailingRule) {
  // Only the validators are used here, so the controller gets a null argument and no page, locator
  // or backend is set up.
  RegisterController c(nullptr);
  // `nullopt` means the text is accepted. The rows pin the order of the rules: "abc" stops at the
  // length rule, while "1234" is long enough and fails on its form. Likewise "abcdef!" has a
  // special character but only seven characters, so the length message wins, and "abcdefgh" has
  // eight and fails for want of a special character.
  const struct {
    const TextFieldValidator* validator;
    const char* text;
    std::optional<QString> message;
  } cases[] = {
      {&c.structureNameValidator, "", "Le nom de la structutre est requis"},
      {&c.structureNameValidator, " ", std::nullopt},
      {&c.structureAddressValidator, "", "Le lieu de la structutre est requis"},
      {&c.structureAddressValidator, "Akwa", std::nullopt},
      {&c.firstNameValidator, "", "Votre nom est requis"},
      {&c.lastNameValidator, "", "Votre prenom est requis"},
      {&c.lastNameValidator, "Awa", std::nullopt},
      {&c.contactValidator, "", "email or phone number is required"},
      {&c.contactValidator, "abc", "email or phone number must be at least 4 digits long"},
      {&c.contactValidator, "1234", "invalid email or phone number"},
      {&c.contactValidator, "12345", std::nullopt},
      {&c.contactValidator, "shop@mail.info", "invalid email or phone number"},
      {&c.contactValidator, "shop@mail.cm", std::nullopt},
      {&c.contactValidator, "shop@mail.com", std::nullopt},
      {&c.contactValidator, "a.b@mail.cm", "invalid email or phone number"},
      {&c.contactValidator, "a-b@mail.cm", "invalid email or phone number"},
      {&c.contactValidator, "ab@mail.co.cm", "invalid email or phone number"},
      {&c.phoneValidator, "690 000 001", "invalid email or phone number"},
      {&c.phoneValidator, "+237690000001", "invalid email or phone number"},
      {&c.phoneValidator, "690000001", std::nullopt},
      {&c.passwordValidator, "", "password is required"},
      {&c.passwordValidator, "abcdef!", "password must be at least 8 digits long"},
      {&c.passwordValidator, "abcdefgh", "passwords must have at least one special character"},
      {&c.passwordValidator, "abcd!fgh", std::nullopt},
  };
  for (const auto& k : cases) {
    EXPECT_EQ((*k.validator)(QString::fromUtf8(k.text)), k.message) << k.text;
  }
}

TEST_F(RegisterPageTest, NewUserRegistersAndLandsOnTheManagersHomePage) {
  // The backend keeps its records between tests, so the checks at the end look for one more than
  // these counts.
  const std::size_t structuresBefore = backend_->records("structures").size();
  const std::size_t accountsBefore = backend_->records("user_accounts").size();
  openWizard();
  EXPECT_EQ(router->currentRoute(), "/register");
  // Opening the wizard has already put a code in the preferences. It is kept here because the new
  // structure and the new user must both carry it at the end.
  const std::string firstCode = prefs->value("apiObjetId").toString().toStdString();
  EXPECT_EQ(firstCode.size(), 40u);

  // Step 0: each field's message, and the step stays.
  clickContinue();
  EXPECT_EQ(step(), 0);
  EXPECT_EQ(wizard()->field("structureName")->errorText(), "Le nom de la structutre est requis");
  EXPECT_EQ(wizard()->field("structureContact")->errorText(), "email or phone number is required");
  EXPECT_EQ(wizard()->field("structureAddress")->errorText(), "Le lieu de la structutre est requis");
  EXPECT_EQ(wizard()->cancelButton()->label(), QStringLiteral("ANNULER"));  // one language
  // There is no step before the first, so cancel leaves the wizard where it is.
  clickCancel();
  EXPECT_EQ(step(), 0);
  fillCompany();
  clickContinue();
  ASSERT_EQ(step(), 1);

  // Step 1: its messages; cancel goes back with the typed texts kept.
  clickContinue();
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(wizard()->field("firstName")->errorText(), "Votre nom est requis");
  EXPECT_EQ(wizard()->field("lastName")->errorText(), "Votre prenom est requis");
  EXPECT_EQ(wizard()->field("password")->errorText(), "password is required");
  // Typing checks the field at once: the message follows the text without CONTINUER.
  type("phone", "1234");
  EXPECT_EQ(wizard()->field("phone")->errorText(), "invalid email or phone number");
  type("phone", "690000001");
  EXPECT_EQ(wizard()->field("phone")->errorText(), "");
  type("firstName", "Ngono Awa");
  EXPECT_EQ(wizard()->field("firstName")->errorText(), "");
  fillOwner();
  // Replaces the good password from fillOwner with eight letters: long enough, so it is the
  // special character rule that answers.
  type("password", "abcdefgh");
  clickContinue();
  EXPECT_EQ(wizard()->field("password")->errorText(),
            "passwords must have at least one special character");
  type("password", kPassword);
  clickContinue();
  ASSERT_EQ(step(), 2);
  // Going back from the last step and forward again must neither lose texts nor store anything.
  clickCancel();
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(wizard()->field("firstName")->text(), "Ngono Awa");
  clickContinue();
  ASSERT_EQ(step(), 2);
  EXPECT_TRUE(storedStructures().empty());  // nothing stored before the last step

  clickContinue();
  // The creation goes through the backend, so the home page appears some turns of the event loop
  // after the click.
  ASSERT_TRUE(waitFor([&] { return router->currentRoute() == "/comptabilite"; }))
      << router->currentRoute() << " " << controller()->errorMessage().toStdString();
  // The home page is the only route left: neither the login page nor the wizard lies beneath it,
  // so going back cannot reopen a finished registration.
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/comptabilite"});

  const auto session = SessionState::shared();
  // The ids are optional values. They are asserted first because later lines dereference them.
  ASSERT_TRUE(session->currentStructure->id);
  ASSERT_TRUE(session->currentUser->id);
  EXPECT_EQ(session->currentStructure->name, "Atelier Awa");
  EXPECT_EQ(session->currentStructure->email, "atelier@awa.cm");
  EXPECT_EQ(session->currentStructure->adresse, "Akwa, Douala");
  // No picture was picked in this test, so both picture addresses stay empty instead of holding
  // some default.
  EXPECT_EQ(session->currentStructure->urlMediaLogo, "");
  EXPECT_EQ(session->currentStructure->apiObjetId, firstCode);
  EXPECT_EQ(session->currentUser->apiObjetId, firstCode);
  EXPECT_EQ(session->currentUser->firstName, "Ngono Awa");
  EXPECT_EQ(session->currentUser->lastName, "Marie");
  EXPECT_EQ(session->currentUser->phone, "690000001");
  EXPECT_EQ(session->currentUser->profileImage, "");
  EXPECT_EQ(session->currentUser->role, UserRole::MANAGER);
  EXPECT_EQ(session->currentUser->structureId, session->currentStructure->id);
  // The ids in the preferences must name the same structure and user as the session.
  EXPECT_EQ(prefs->value("currentStructureId").toLongLong(), *session->currentStructure->id);
  EXPECT_EQ(prefs->value("userAccountId").toLongLong(), *session->currentUser->id);
  EXPECT_TRUE(ServiceLocator::instance().isRegistered<MenuController>());

  // The structure reaches the backend by synchronisation, which may finish after the home page is
  // shown, so its record has to be waited for.
  ASSERT_TRUE(waitFor(
      [&] { return backend_->records("structures").size() == structuresBefore + 1; }));
  EXPECT_EQ(backend_->records("user_accounts").size(), accountsBefore + 1);
  EXPECT_EQ(backend_->requestsTo("/api/auth/create/user").size(), 1u);
  // However many requests carried it, one structure was sent under one id.
  EXPECT_EQ(structureIdsSent().size(), 1u);
  ASSERT_EQ(storedStructures().size(), 1u);
  ASSERT_EQ(storedAccounts().size(), 1u);
  // Locally the password is only the device's hash.
  EXPECT_FALSE(storedAccounts().front().password.has_value() &&
               !storedAccounts().front().password->empty());
  // Goes through every key, so a plain password is found under whatever name it might have been
  // stored.
  for (const QString& key : prefs->allKeys()) {
    EXPECT_NE(prefs->value(key).toString(), QString::fromLatin1(kPassword)) << key.toStdString();
  }
}

// A failed owner creation, and what the page shows of it (empty: any text).
struct OwnerFailure {
  // Serves as the printed label and as part of the test's name, so it may hold only letters,
  // digits and underscores, and must be unique within the suite.
  const char* what;
  // Played in place of the backend's own reply to the owner creation. Each is marked `once()`,
  // which leaves the retry to the real handler.
  test::Answer answer;
  QString message;
};

// gtest finds this overload by the argument's type and prints the label in its reports instead of
// the raw bytes of the struct.
void PrintTo(const OwnerFailure& failure, std::ostream* os) { *os << failure.what; }

class FailedOwnerCreationTest : public RegisterPageTest,
                                public testing::WithParamInterface<OwnerFailure> {};

// The last step makes two things, the structure and its owner. When the owner fails, the structure
// already stored must be taken up again by the retry, not made a second time.
TEST_P(FailedOwnerCreationTest, IsShownAndARetryReusesTheStoredStructure) {
  const std::size_t accountsBefore = backend_->records("user_accounts").size();
  backend_->script("/api/auth/create/user", GetParam().answer);
  reachLastStep();
  // Taken just before the attempt. Comparing the whole variant works whether the key was unset or
  // already held a value.
  const QVariant currentBefore = prefs->value("currentStructureId");
  clickContinue();
  // The controller is tested for null because it is looked up anew on every turn. In the
  // "noAnswer" case the error has to arrive within the ceiling of the wait.
  ASSERT_TRUE(waitFor([&] { return controller() && !controller()->errorMessage().isEmpty(); }))
      << router->currentRoute();
  // An empty expectation leaves the wording open; the wait above has already shown that there is
  // some text.
  if (!GetParam().message.isEmpty()) {
    EXPECT_EQ(controller()->errorMessage(), GetParam().message);
  }
  EXPECT_TRUE(wizard()->errorLabel()->isVisible());
  EXPECT_EQ(wizard()->errorLabel()->text(), controller()->errorMessage());
  EXPECT_EQ(router->currentRoute(), "/register");
  EXPECT_EQ(step(), 2);
  // Nothing half-made is the structure in use.
  EXPECT_FALSE(SessionState::shared()->currentStructure->id);
  EXPECT_EQ(prefs->value("currentStructureId"), currentBefore);
  EXPECT_FALSE(prefs->contains("userAccountId"));
  // The structure is stored although the attempt failed; only the session and the preferences do
  // not point to it yet.
  ASSERT_EQ(storedStructures().size(), 1u);
  // The id every later check is measured against: a retry that made a second structure would show
  // another one.
  const std::int64_t kept = *storedStructures().front().id;

  // The same button on the same step, with no field typed again: the controller still has all it
  // needs.
  clickContinue();
  ASSERT_TRUE(waitFor([&] { return router->currentRoute() == "/comptabilite"; }))
      << controller()->errorMessage().toStdString();
  EXPECT_EQ(storedStructures().size(), 1u);
  EXPECT_EQ(storedAccounts().size(), 1u);
  EXPECT_EQ(SessionState::shared()->currentStructure->id, kept);
  EXPECT_EQ(SessionState::shared()->currentUser->structureId, kept);
  EXPECT_EQ(SessionState::shared()->currentUser->apiObjetId, storedStructures().front().apiObjetId);
  // The synchronisation may still be running when the home page opens, so wait for a first id
  // before comparing the set.
  ASSERT_TRUE(waitFor([&] { return !structureIdsSent().empty(); }));
  // Exactly the kept id: no structure under another id has been sent to the backend.
  EXPECT_EQ(structureIdsSent(), std::set<std::int64_t>{kept});
  // Two creation requests, one new account: the failed answer left no record behind.
  EXPECT_EQ(backend_->records("user_accounts").size(), accountsBefore + 1);
}

// Three ways to fail: a refusal whose own message must be shown, a success status whose body is
// not the expected reply, and no answer at all. The lambda names the cases after `what`, so the
// first one ends in "/refused".
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedOwnerCreationTest,
    testing::Values(
        OwnerFailure{"refused",
                     test::Answer::json(409, Json{{"message", "Ce numero est deja utilise"}}).once(),
                     "Ce numero est deja utilise"},
        OwnerFailure{"invalidReply", test::Answer::json(200, Json{{"status", "ok"}}).once(),
                     QStringLiteral("Réponse du serveur invalide")},
        OwnerFailure{"noAnswer", test::Answer::hang().once(), QString()}),
    [](const testing::TestParamInfo<OwnerFailure>& info) { return std::string(info.param.what); });

TEST_F(RegisterPageTest, PicturesArePickedAndUploadedIntoTheirFields) {
  const std::size_t uploadsBefore = backend_->uploads().size();
  openWizard();
  // The recording picker hands out queued answers. A click with nothing queued counts as a dialog
  // closed without a choice, which the second click below relies on.
  picker->answers.push_back(writePicture("logo.png"));
  QTest::mouseClick(wizard()->logoBox(), Qt::LeftButton);
  // The field is filled with the address that comes back from the upload, so its text marks the
  // end of the upload.
  ASSERT_TRUE(waitFor([&] { return !controller()->structureLogoField.text().isEmpty(); }));
  ASSERT_EQ(backend_->uploads().size(), uploadsBefore + 1);
  EXPECT_NE(backend_->uploads().back().path.find("/profil/"), std::string::npos);
  EXPECT_EQ(backend_->uploads().back().contentType, "image/png");
  const QString logo = controller()->structureLogoField.text();
  // The field holds a complete address that begins with the backend's own, not a bare path.
  EXPECT_TRUE(logo.startsWith(QString::fromStdString(backend_->baseUrl())));
  EXPECT_EQ(wizard()->logoBox()->address(), logo);

  // Closed without a choice, or a failed upload: the field stays as it was.
  QTest::mouseClick(wizard()->logoBox(), Qt::LeftButton);
  // Scripted without `once()`, so it stays in force until clearScripts further down; otherwise the
  // profile picture would fail too.
  backend_->script("/api/file/upload/image", test::Answer::json(500, Json{{"message", "Plein"}}));
  picker->answers.push_back(writePicture("other.png"));
  QTest::mouseClick(wizard()->logoBox(), Qt::LeftButton);
  // Waiting for the toast makes the next check mean something: before the upload has failed, the
  // field would be unchanged anyway.
  ASSERT_TRUE(waitFor([] { return CustomToast::errorToastOpen(); }));
  EXPECT_EQ(controller()->structureLogoField.text(), logo);
  // The picture uploaded, the dialog closed and the upload refused: three clicks, each of which
  // opened the picker.
  EXPECT_EQ(picker->picks, 3);

  fillCompany();
  clickContinue();
  backend_->clearScripts();
  ToastQueue::instance().clear();
  // A JPEG this time, so the content type must follow the chosen file and not be fixed to PNG.
  picker->answers.push_back(writePicture("me.jpg"));
  QTest::mouseClick(wizard()->profileBox(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return !controller()->profileImageField.text().isEmpty(); }));
  EXPECT_EQ(backend_->uploads().back().contentType, "image/jpeg");
  // The two pictures have separate fields: picking the profile image leaves the logo alone.
  EXPECT_EQ(controller()->structureLogoField.text(), logo);
}

TEST_F(RegisterPageTest, LoginLinkAndPlayButtonOpenTheirTargets) {
  openWizard();
  QTest::mouseClick(wizard()->stepContent(0), Qt::LeftButton);  // nothing
  fillCompany();
  clickContinue();
  fillOwner();
  clickContinue();
  // The play button is pressed on the last step, which is why both forms are filled and passed
  // first.
  QTest::mouseClick(wizard()->playButton(), Qt::LeftButton);
  // The address is recorded in a list, so the test can look at it without a browser. Just its
  // scheme is checked, not where it leads.
  ASSERT_EQ(urls->opened.size(), 1u);
  EXPECT_EQ(urls->opened.front().scheme(), "https");
  wizard()->loginLink()->click();
  EXPECT_EQ(router->currentRoute(), "/login");
}

TEST_F(RegisterPageTest, VersionLineAndPhoneLayout) {
  // Set before the wizard is opened, so that the page is built in its phone form, which has no
  // picture panel.
  Platform::setKind(PlatformKind::phone);
  openWizard();
  EXPECT_EQ(wizard()->picturePanel(), nullptr);
  // The version arrives some time after the page has opened; compared earlier, the label would be
  // checked against an empty version.
  ASSERT_TRUE(waitFor([&] { return !controller()->version().empty(); }));
  EXPECT_EQ(wizard()->versionLabel()->text(),
            QString::fromStdString(controller()->appName() + " Version:" + controller()->version()));
}

// Structures of the account: two of the user's, one deleted, one of nobody's list.
class StructuresListTest : public RegisterPageTest {
 protected:
  void SetUp() override {
    RegisterPageTest::SetUp();
    // The times differ only in their minutes, so the expected order can be read from the last
    // argument of `structure`.
    const auto at = [](int minute) { return DateTime::local(2026, 12, 1, 10, minute, 0, 0, 0); };
    const auto structure = [&](std::int64_t id, const char* name, int minute) {
      return Structure{.id = id, .apiObjetId = "code", .email = "contact@shop.cm", .name = name,
                       .adresse = "Bonapriso", .updateAt = at(minute)};
    };
    // It has the latest update time of the four, so it would stand at the top of the list if its
    // deletion mark were ignored.
    Structure deleted = structure(3, "Fermee", 40);
    deleted.deleteAt = at(41);
    for (Structure s : {structure(1, "Boutique Akwa", 10), structure(2, "Atelier Bali", 20), deleted,
                        structure(4, "Pas a moi", 30)}) {
      db->collection<Structure>().put(s);
    }
    UserAccount user{.id = 77, .apiObjetId = "code", .phone = "690000077", .structureId = 1,
                     .firstName = "Awa", .role = UserRole::MANAGER};
    // The list names 2 and 3, and structure 1 is linked as the one in use. Number 3 is deleted and
    // number 4 is linked nowhere, so two rows remain: 2 and 1. The tests wait for exactly that
    // size.
    user.structureListIds = std::make_shared<std::vector<std::int64_t>>(std::vector<std::int64_t>{2, 3});
    db->collection<UserAccount>().put(user);
    // Preferences and session are filled by hand with the same ids, since no sign-in takes place
    // in these tests.
    prefs->setValue("userAccountId", 77);
    prefs->setValue("currentStructureId", 1);
    SessionState::shared()->updateUsersSessionInfo(user);
    SessionState::shared()->updateSessionStructureInfo(*db->collection<Structure>().get(1));
    probe->setConnected(false);  // the list reads what is stored
    // The home page needs this controller, and here there is no login to register it.
    putMenuController();
  }

  MesStructuresScreen* list() const {
    return qobject_cast<MesStructuresScreen*>(router->currentScreen());
  }
  // Reads the controller's list, in its order, and not the text painted on the cards.
  std::vector<std::string> shownNames() const {
    std::vector<std::string> names;
    for (const Structure& s : controller()->structureList) names.push_back(*s.name);
    return names;
  }
  // The settings page at the narrowest window, its structures listed.
  void openSettingsPane(QListView*& view) {
    window->resize(851, 650);
    // The stack is given its size by hand together with the window, so the page is laid out at the
    // narrow width.
    pages->setGeometry(QRect(QPoint(0, 0), QSize(851, 650)));
    // The home page goes underneath first, so the settings are opened on top of it, as in normal
    // use.
    router->offAll("/comptabilite");
    router->push("/reglages");
    ASSERT_TRUE(waitFor([&] { return controller()->structureList.size() == 2; }));
    ASSERT_TRUE(waitFor([] { return !AppLoadingOverlay::instance()->isShowing(); }));
    test::settle();
    // findChild looks at descendants only. The cast below it covers the case where the current
    // screen is itself the settings page and not a frame around it.
    auto* screen = router->currentScreen()->findChild<ReglageScreen*>();
    if (screen == nullptr) screen = qobject_cast<ReglageScreen*>(router->currentScreen());
    ASSERT_NE(screen, nullptr);
    view = screen->listView();
  }
  void clickContinuer(int row) {
    // The home page below may still be loading behind the overlay.
    ASSERT_TRUE(waitFor([] { return !AppLoadingOverlay::instance()->isShowing(); }));
    QListView* view = list()->listView();
    ASSERT_TRUE(test::clickCardAction(view, view->model()->index(row, 0), "continue"));
  }
};

TEST_F(StructuresListTest, ListsTheUsersStructuresNewestFirst) {
  // Puts the home page at the bottom of the stack; the back button at the end of the test has to
  // lead there.
  router->offAll("/comptabilite");
  router->push("/reglages/mes-structures");
  ASSERT_NE(list(), nullptr);
  ASSERT_TRUE(waitFor([&] { return controller()->structureList.size() == 2; }));
  // "Atelier Bali" was updated at 10:20 and "Boutique Akwa" at 10:10, so the later one comes
  // first.
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"Atelier Bali", "Boutique Akwa"}));
  EXPECT_EQ(list()->listView()->model()->rowCount(), 2);
  EXPECT_EQ(list()->noData()->isVisible(), false);

  // "Ajouter une Structure" opens the add-structure page in create mode.
  QTest::mouseClick(list()->addButton(), Qt::LeftButton);
  EXPECT_EQ(router->currentRoute(), "/add-structure?isForCreate=true");
  router->back();
  QTest::mouseClick(list()->backButton(), Qt::LeftButton);
  EXPECT_EQ(router->currentRoute(), "/comptabilite");
}

TEST_F(StructuresListTest, NoStoredStructureShowsTheEmptyViewWhoseRetryReloads) {
  // Only the structures go. The session and the user still refer to ids 1 and 2, so the page has
  // to cope with ids that lead to nothing.
  db->collection<Structure>().clear();
  router->offAll("/reglages/mes-structures");
  test::settle();
  ASSERT_TRUE(waitFor([&] { return list()->noData()->isVisible(); }));
  // Id 2 is in the user's list, so this one structure is enough for a single row after the retry.
  Structure back{.id = 2, .name = "Atelier Bali"};
  db->collection<Structure>().put(back);
  // A reload also puts a new code in the preferences. Comparing it before and after shows that the
  // retry ran the reload and did not just redraw the page.
  const QString codeBefore = prefs->value("apiObjetId").toString();
  QTest::mouseClick(list()->noData()->retryButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return controller()->structureList.size() == 1; }));
  EXPECT_NE(prefs->value("apiObjetId").toString(), codeBefore);
  test::settle();
  EXPECT_TRUE(list()->listView()->isVisible());
}

TEST_F(StructuresListTest, PullingDownFromTheTopReloadsTheList) {
  router->offAll("/reglages/mes-structures");
  ASSERT_TRUE(waitFor([&] { return controller()->structureList.size() == 2; }));
  Structure added{.id = 5, .name = "Nouvelle"};
  db->collection<Structure>().put(added);
  // Storing the structure is not enough: its id must also be in the user's list, or it would be
  // left out as number 4 is.
  SessionState::shared()->currentUser->structureListIds->push_back(5);
  const QString codeBefore = prefs->value("apiObjetId").toString();
  QWidget* viewport = list()->listView()->viewport();
  // An angle of 120 is one notch of the wheel, and a positive value turns upwards. As the list
  // already stands at its top, the turn cannot scroll and counts as a pull.
  QWheelEvent pull(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(viewport, &pull);
  // Structures 1, 2 and the new 5; the deleted 3 is still left out.
  ASSERT_TRUE(waitFor([&] { return controller()->structureList.size() == 3; }));
  EXPECT_NE(prefs->value("apiObjetId").toString(), codeBefore);
}

TEST_F(StructuresListTest, SwitchingSavesUserAndStructureSynchronisesAndOpensHome) {
  // SetUp disconnected the probe; the switch needs a connection for its synchronisation.
  probe->setConnected(true);
  router->offAll("/comptabilite");
  router->push("/reglages/mes-structures");
  ASSERT_TRUE(waitFor([&] { return controller()->structureList.size() == 2; }));
  test::settle();
  // Forgets the requests made while the pages opened, so that those counted below belong to the
  // switch.
  backend_->clearJournal();
  clickContinuer(0);  // "Atelier Bali"
  ASSERT_TRUE(waitFor([&] { return router->routes() == std::vector<std::string>{"/comptabilite"}; }))
      << router->currentRoute();
  const auto session = SessionState::shared();
  EXPECT_EQ(session->currentStructure->id, 2);
  EXPECT_EQ(session->currentStructure->name, "Atelier Bali");
  EXPECT_EQ(session->currentUser->structureId, 2);
  EXPECT_EQ(prefs->value("currentStructureId").toLongLong(), 2);
  // Read from the database, because the new choice has to be stored and not merely held in the
  // session.
  EXPECT_EQ(db->collection<UserAccount>().get(77)->structureId, 2);
  EXPECT_GT(db->collection<Structure>().get(2)->updateAt->microsecondsSinceEpoch(),
            DateTime::local(2026, 12, 1, 10, 20, 0, 0, 0).microsecondsSinceEpoch());
  // The full synchronisation ran: several collections were exchanged.
  std::set<std::string> paths;
  // Collected in a set, so repeated requests to one path count once and the number below stands
  // for distinct addresses.
  for (const auto& r : backend_->journal()) paths.insert(r.path);
  EXPECT_GT(paths.size(), 5u);
  EXPECT_FALSE(AppLoadingOverlay::instance()->isShowing());
  EXPECT_FALSE(CustomToast::errorToastOpen());
}

// A sale left unfinished in the structure left gives its units back before the
// switch's synchronisation: the backend gets the real stock.
TEST_F(StructuresListTest, SwitchingGivesTheUnfinishedSalesUnitsBack) {
  Equipement robe{.id = 501, .apiObjetId = "code", .structureId = 1, .name = "Robe",
                  .qteSelectionne = 0, .qteRestante = 94, .prix = 1000.0,
                  .equipementType = EquipementType::PRODUIT};
  db->collection<Equipement>().put(robe);
  EquipementServices services;
  // Takes one of the 94 units into the selection and leaves the sale open. The switch has to bring
  // the stored item back to 94 remaining and 0 selected.
  ASSERT_TRUE(test::runTask(services.addToSelection(501, 1)));  // "AJOUTER"
  // Connected only after the sale was begun, so the selection itself is made offline.
  probe->setConnected(true);
  router->offAll("/comptabilite");
  router->push("/reglages/mes-structures");
  ASSERT_TRUE(waitFor([&] { return controller()->structureList.size() == 2; }));
  test::settle();
  clickContinuer(0);
  ASSERT_TRUE(waitFor([&] { return router->routes() == std::vector<std::string>{"/comptabilite"}; }));
  const std::optional<Equipement> stored = db->collection<Equipement>().get(501);
  EXPECT_EQ(stored->qteRestante, 94);
  EXPECT_EQ(stored->qteSelectionne, 0);
  const std::vector<Json> sent = backend_->records("equipements");
  ASSERT_EQ(sent.size(), 1u);
  // This pins the order of the two steps: had the synchronisation gone first, the backend would
  // have received the stock without the unit still in the selection.
  EXPECT_EQ(sent[0]["qteRestante"], 94);
}

// The settings page's own list of structures, at the narrowest window: the
// first press and release on "CONTINUER" switches.
TEST_F(StructuresListTest, SettingsPaneSwitchesAtTheFirstClick) {
  QListView* view = nullptr;
  // An ASSERT inside a helper returns from that helper only. This wrapper stops the test as well,
  // before `view` is used while still null.
  ASSERT_NO_FATAL_FAILURE(openSettingsPane(view));
  ASSERT_TRUE(view->isVisible());
  // The card's button is painted by the list and is no widget of its own, so the click has to be
  // aimed at its rectangle in the view.
  const QRect button = test::cardActionRect(view, view->model()->index(0, 0), "continue");
  ASSERT_FALSE(button.isEmpty());  // "Atelier Bali"
  const QPoint at = button.center();
  // At the narrowest window the button could lie outside the visible part, where a user could not
  // reach it.
  ASSERT_TRUE(view->viewport()->rect().contains(at));
  // One press and one release, with no second try: a first click that merely selected the row
  // would make the wait below fail.
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
  ASSERT_TRUE(waitFor([&] { return router->routes() == std::vector<std::string>{"/comptabilite"}; }))
      << router->currentRoute();
  EXPECT_EQ(SessionState::shared()->currentStructure->id, 2);
}

// The list's fetch may land between the press and the release of a click
// (the page asks for the structures each time it opens): the click still
// switches.
TEST_F(StructuresListTest, AClickAcrossARefreshOfTheListStillSwitches) {
  QListView* view = nullptr;
  ASSERT_NO_FATAL_FAILURE(openSettingsPane(view));
  // Worked out before the press and used again for the release; the refresh in between brings the
  // same items, so the button keeps its place.
  const QPoint at = test::cardActionRect(view, view->model()->index(0, 0), "continue").center();
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
  // Assigning the same items again plays the part of a fetch that lands while the button is held
  // down. The click must not depend on the row objects that were there at the press.
  controller()->structureList.assignAll(controller()->structureList.items());
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
  ASSERT_TRUE(waitFor([&] { return router->routes() == std::vector<std::string>{"/comptabilite"}; }))
      << router->currentRoute();
  EXPECT_EQ(SessionState::shared()->currentStructure->id, 2);
}

TEST_F(StructuresListTest, FailedSynchronisationIsReportedAndKeepsLocalChanges) {
  router->offAll("/comptabilite");
  router->push("/reglages/mes-structures");
  ASSERT_TRUE(waitFor([&] { return controller()->structureList.size() == 2; }));
  test::settle();
  Client client;
  client.nomComplet = "Client local";
  auto clients = sharedRepository<ClientRepository, ClientRepositoryImpl>();
  // Inserted while the probe is still disconnected, so this client is a local change that waits to
  // be sent.
  const std::int64_t id = test::runTask(clients->insertClient(client));
  probe->setConnected(true);
  // The star covers every path, so no part of the synchronisation can get through.
  backend_->script("*", test::Answer::json(500, Json{{"message", "Indisponible"}}));
  clickContinuer(1);  // the structure already in use: the whole switch runs all the same
  // The home page opens despite the failure; the error is reported by a toast and does not hold
  // the user on the list.
  ASSERT_TRUE(waitFor([&] { return router->routes() == std::vector<std::string>{"/comptabilite"}; }));
  EXPECT_TRUE(CustomToast::errorToastOpen());
  EXPECT_TRUE(db->collection<Client>().get(id).has_value());
  // The client must be stored and also still be noted as pending: without that note a later
  // synchronisation would not know it has to be sent.
  const auto pending =
      db->read([&](const objectdb::Txn& txn) { return PendingChanges::of(txn, "Client"); });
  EXPECT_TRUE(pending.contains(id));
}

// Pictures of the wizard's steps and the structures list, desktop and phone.
TEST_F(StructuresListTest, Screenshots) {
#ifdef ZELVORA_SCREENSHOT_DIR
  const QString out = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
#else
  // Without the macro the pictures go to a folder relative to the working directory of the test
  // run.
  const QString out = QStringLiteral("screenshots");
#endif
  // Creates missing parent folders too, and also succeeds when the folder is already there.
  ASSERT_TRUE(QDir().mkpath(out));
  const struct {
    PlatformKind kind;
    QSize size;
    const char* name;
  } kinds[] = {{PlatformKind::desktop, {851, 650}, "desktop"}, {PlatformKind::phone, {400, 800}, "phone"}};
  for (const auto& k : kinds) {
    // The kind is set before the wizard is opened, so the page is built anew for each layout.
    Platform::setKind(k.kind);
    window->resize(k.size);
    pages->setGeometry(QRect(QPoint(0, 0), k.size));
    openWizard();
    // Each turn brings the wizard to step `i` and takes its picture. Turn 0 presses continue on
    // the empty form, which shows the messages and stays on step 0; turn 1 fills the company and
    // moves to step 1; turn 2 fills the owner and moves to step 2.
    for (int i = 0; i < 3; ++i) {
      if (i == 0) clickContinue();  // the messages of an empty form
      if (i == 1) {
        fillCompany();
        clickContinue();
      }
      if (i == 2) {
        fillOwner();
        clickContinue();
      }
      test::settle();
      // The first picture is "register_step0_desktop.png". With three steps and one list for each
      // of the two layouts, the run writes eight files.
      const QString path = out + QStringLiteral("/register_step%1_%2.png").arg(i).arg(k.name);
      EXPECT_TRUE(pages->grab().save(path)) << path.toStdString();
    }
    router->offAll("/reglages/mes-structures");
    waitFor([&] { return controller()->structureList.size() == 2; });
    test::settle();
    const QString path = out + QStringLiteral("/register_structures_%1.png").arg(k.name);
    EXPECT_TRUE(pages->grab().save(path)) << path.toStdString();
  }
}

}  // namespace
}  // namespace zelvora
