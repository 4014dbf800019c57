// The structure's settings: the settings page and the add-structure page over
// the structure form, the currency list, the measure-model form, the
// signature pad and the map place picker against loopback servers.
#include <gtest/gtest.h>

#include <QApplication>
#include <unicode/coll.h>
#include <unicode/locid.h>

#include <QScrollBar>

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QDialog>
#include <QListWidget>
#include <QScrollArea>

#include "domain/providers/structure_repository_impl.h"
#include "platform/currency/currencies.h"
#include "platform/currency/recording_currency_picker.h"
#include "platform/currency/sheet_currency_picker.h"
#include "platform/maps/map_picker_dialog.h"
#include "platform/maps/recording_place_picker.h"
#include "platform/maps/tiled_map.h"
#include "presentation/main/side_menu.h"
#include "presentation/register/add_structure_screen.h"
#include "presentation/register/controllers/add_structure_controller.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/toast_bar.h"
#include "presentation/core/toast_queue.h"
#include "presentation/core/delete_button.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_auto_complete_base.h"
#include "presentation/main/screen_frame.h"
#include "presentation/register/reglage_screen.h"
#include "presentation/register/widgets/model_messure_card_add.h"
#include "presentation/register/widgets/signature_pad.h"
#include "presentation/register/widgets/structure_form.h"
#include "register_fixture.h"

namespace zelvora {
namespace {

// Needs no fixture: the static list and its search are checked first, then the same list through a
// CurrencySheet driven by keys and mouse, and last its sort order.
TEST(CurrencyTest, FlagsAndTheCurrencyList) {
  // A flag is its two letters shifted to regional indicator symbols, which start at U+1F1E6 for A:
  // C is 2 further on (U+1F1E8) and M is 12 further on (U+1F1F2).
  EXPECT_EQ(StructureSetupController::currencyToEmoji("CM"),
            QString::fromUcs4(U"\U0001F1E8\U0001F1F2"));
  // One letter, or none, gives an empty string and not half a flag.
  EXPECT_EQ(StructureSetupController::currencyToEmoji("C"), QString());
  EXPECT_EQ(StructureSetupController::currencyToEmoji(""), QString());

  const auto& all = allCurrencies();
  // Gives an iterator, so a hit has to be told from end() before it is dereferenced. Iterators
  // into the same list also compare by position, which the order checks further down rely on.
  const auto find = [&](const std::string& code) {
    return std::find_if(all.begin(), all.end(), [&](const Currency& c) { return c.code == code; });
  };
  ASSERT_NE(find("XAF"), all.end());
  EXPECT_FALSE(find("XAF")->flag.empty());
  EXPECT_EQ(find("EUR")->flag, "EU");
  EXPECT_EQ(find("USD")->flag, "US");
  EXPECT_EQ(find("XAF")->name.empty(), false);
  // The code "XAF" does not contain the query, so this hit has to come through another field of
  // the currency.
  const auto francs = searchCurrencies(all, "FRANC");
  EXPECT_NE(std::find_if(francs.begin(), francs.end(),
                         [](const Currency& c) { return c.code == "XAF"; }),
            francs.end());
  // An empty query filters nothing out.
  EXPECT_EQ(searchCurrencies(all, "").size(), all.size());
  EXPECT_EQ(searchCurrencies(all, "eur").front().code.empty(), false);

  // A first structure's currency is one the picker offers: "FCFA", the franc
  // CFA, beside the ISO code, and the sheet chooses it.
  ASSERT_NE(find(kFirstCurrencyCode), all.end());
  EXPECT_EQ(*find("FCFA"), (Currency{"FCFA", "Franc CFA", "CM"}));
  // The sheet is sized and shown because the click below needs rows that have been laid out to
  // have a position in the viewport.
  CurrencySheet sheet("EUR");
  sheet.resize(480, 480);
  sheet.show();
  EXPECT_EQ(sheet.list()->item(0)->data(Qt::UserRole).toString(), "EUR") << "the favourite first";
  QTest::keyClicks(sheet.searchField(), "franc cfa");
  QListWidgetItem* picked = nullptr;
  // The row is recognised by the code kept under Qt::UserRole, not by its visible text. If
  // filtering left no "FCFA" row, the pointer stays null and the assertion stops the test before
  // the click.
  for (int i = 0; i < sheet.list()->count(); ++i) {
    if (sheet.list()->item(i)->data(Qt::UserRole).toString() == "FCFA") picked = sheet.list()->item(i);
  }
  ASSERT_NE(picked, nullptr);
  // visualItemRect() is in viewport coordinates, so a row further down the list would have its
  // centre outside the visible part and the click would miss it. Scrolling comes first for that
  // reason.
  sheet.list()->scrollToItem(picked);
  QTest::mouseClick(sheet.list()->viewport(), Qt::LeftButton, {},
                    sheet.list()->visualItemRect(picked).center());
  ASSERT_TRUE(sheet.chosen());
  EXPECT_EQ(sheet.chosen()->code, "FCFA");
  EXPECT_EQ(sheet.chosen()->name, "Franc CFA");
  // A currency without a French name has its English one, and the list is in
  // the French order of the names whatever the machine's locale: capitals do
  // not come first.
  ASSERT_NE(find("SLE"), all.end());
  EXPECT_NE(find("SLE")->name, "SLE");
  EXPECT_LT(find("EUR"), find("SLE"));  // "euro" before "Sierra Leonean Leone"
  EXPECT_LT(find("XAF"), find("SLE"));
  // ICU takes the status as input too and does nothing when it already holds a failure, so it has
  // to start at U_ZERO_ERROR and be checked before the collator is used.
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::Collator> french(
      icu::Collator::createInstance(icu::Locale::getFrench(), status));
  ASSERT_TRUE(U_SUCCESS(status));
  // Comparing neighbours is enough to prove the whole order. Only "less than the one before" is
  // refused, so two currencies with the same name may stand side by side.
  for (std::size_t i = 1; i < all.size(); ++i) {
    EXPECT_NE(french->compareUTF8(all[i].name, all[i - 1].name, status), UCOL_LESS)
        << all[i - 1].name << " / " << all[i].name;
  }
}

TEST(SignaturePadTest, WidthFollowsSpeedAndThePictureIsTransparentInk) {
  // The pen is 4 wide at rest and thins to 1 as it speeds up; 100 is far past the point where the
  // lower limit holds, while 0.5 and 1.5 lie on the slope between.
  EXPECT_EQ(SignaturePad::widthForSpeed(0), 4);
  EXPECT_EQ(SignaturePad::widthForSpeed(100), 1);
  EXPECT_GT(SignaturePad::widthForSpeed(0.5), SignaturePad::widthForSpeed(1.5));
  SignaturePad pad;
  pad.resize(200, 150);
  EXPECT_TRUE(pad.isEmpty());
  // The two gaps differ, 50 and then 130 pixels, so the stroke changes speed on its way and its
  // points need not share one width. The loop below checks that they stay within 1 to 4 whatever
  // the speed.
  pad.addStroke({{10, 50}, {60, 50}, {190, 50}}, 16);
  ASSERT_EQ(pad.strokes().size(), 1u);
  for (const auto& p : pad.strokes().front()) {
    EXPECT_GE(p.width, 1);
    EXPECT_LE(p.width, 4);
  }
  const QImage picture = QImage::fromData(pad.toPng(), "PNG");
  ASSERT_EQ(picture.size(), QSize(200, 150));
  // (100, 10) lies 40 pixels above the line drawn at y = 50, far more than the widest pen reaches,
  // so it must be fully transparent. (30, 50) lies on the first segment, from x = 10 to x = 60,
  // and must carry ink.
  EXPECT_EQ(qAlpha(picture.pixel(100, 10)), 0);
  EXPECT_GT(qAlpha(picture.pixel(30, 50)), 0);
  EXPECT_EQ(qRed(picture.pixel(30, 50)), 0);
  pad.clear();
  EXPECT_TRUE(pad.isEmpty());
}

// A structure repository that never stores a further structure.
class RefusingStructures final : public StructureRepository {
 public:
  std::shared_ptr<StructureRepository> real = std::make_shared<StructureRepositoryImpl>();
  QCoro::Task<> sync(std::int64_t id) override { return real->sync(id); }
  QCoro::Task<std::int64_t> insertStructure(Structure& s) override {
    return real->insertStructure(s);
  }
  // Ends normally and hands back an id under which nothing was stored. A page that took the
  // returned id as proof of success would close here, whereas the test using this class expects an
  // error and an open page.
  QCoro::Task<std::int64_t> insertAnotherStructure(Structure&) override { co_return 424242; }
  QCoro::Task<std::int64_t> updateStructure(Structure& s) override {
    return real->updateStructure(s);
  }
  std::optional<Structure> findStructureById(std::int64_t id) const override {
    return real->findStructureById(id);
  }
  std::optional<Structure> getCurrentStructure() const override {
    return real->getCurrentStructure();
  }
  QCoro::Task<std::vector<Structure>> getAllStructure() override { return real->getAllStructure(); }

 protected:
  // Not reached by the pages: they store structures through the named operations.
  QCoro::Task<std::int64_t> insert(Structure&) override { co_return 0; }
  QCoro::Task<std::int64_t> update(Structure&) override { co_return 0; }
  QCoro::Task<bool> remove(Structure&) override { co_return false; }
};

// A signed-in manager of one stored structure.
class SettingsTest : public test::RegisterPageTest {
 protected:
  // The base class goes first because it provides the database, the preferences and the probe used
  // here. The same ids then go to the database, the preferences and the session, and they have to
  // agree: structure 1 is the user's structureId, the one entry of the list and
  // currentStructureId.
  void SetUp() override {
    RegisterPageTest::SetUp();
    Structure s = StructureSetupController::newStructure();
    // The id is fixed because stored() and several tests read or remove record 1 directly.
    s.id = 1;
    s.apiObjetId = "code";
    s.name = "Boutique Akwa";
    s.email = "boutique@akwa.cm";
    s.adresse = "Akwa";
    s.currencyCode = "FCFA";
    s.currencyName = "Franc CFA";
    db->collection<Structure>().put(s);
    UserAccount user{.id = 77, .apiObjetId = "code", .phone = "690000077", .structureId = 1,
                     .firstName = "Awa", .role = UserRole::MANAGER};
    // The parentheses matter: (1, 1) builds one element of value 1, where a braced list would hold
    // two.
    user.structureListIds = std::make_shared<std::vector<std::int64_t>>(1, 1);
    db->collection<UserAccount>().put(user);
    prefs->setValue("userAccountId", 77);
    prefs->setValue("currentStructureId", 1);
    SessionState::shared()->updateUsersSessionInfo(user);
    SessionState::shared()->updateSessionStructureInfo(s);
    // Tests start offline, so a save stays on the device. Those that look at uploads or pushes
    // switch the connection on themselves.
    probe->setConnected(false);
    putMenuController();
    currencies = std::make_shared<RecordingCurrencyPicker>();
    ServiceLocator::instance().put<CurrencyPicker>(currencies);
    places = std::make_shared<RecordingPlacePicker>();
    ServiceLocator::instance().put<PlacePicker>(places);
  }

  // Opens the settings page over the home page.
  StructureForm* openSettings() {
    router->offAll("/comptabilite");
    router->push("/reglages");
    // The home page below may still be loading behind the overlay.
    EXPECT_TRUE(waitFor([] { return !AppLoadingOverlay::instance()->isShowing(); }));
    // findChild() looks through descendants but not at the widget itself, hence the cast for the
    // case where the current screen is the settings screen.
    auto* screen = router->currentScreen()->findChild<ReglageScreen*>();
    if (screen == nullptr) screen = qobject_cast<ReglageScreen*>(router->currentScreen());
    EXPECT_NE(screen, nullptr) << router->currentRoute();
    return screen != nullptr ? screen->form() : nullptr;
  }
  // Asks the locator at each call instead of keeping a pointer, so a test that opens the page
  // twice reads the controller registered at that moment.
  std::shared_ptr<RegisterController> settings() const {
    return ServiceLocator::instance().find<RegisterController>();
  }
  // Replaces a field's text by key events, so that whatever the form does while someone types also
  // happens here. The assertion leaves this helper only: the calling test goes on after a missing
  // field.
  static void retype(StructureForm* form, const char* name, const QString& text) {
    XTextFieldText* f = form->field(QString::fromLatin1(name));
    ASSERT_NE(f, nullptr) << name;
    // A field holds either a one-line or a multi-line editor, and lineEdit() is null for the
    // second kind. With an empty text no key is sent, and the field is left blank by the deletion
    // alone.
    if (f->lineEdit() != nullptr) {
      f->lineEdit()->selectAll();
      f->lineEdit()->del();
      QTest::keyClicks(f->lineEdit(), text);
    } else {
      f->textEdit()->clear();
      QTest::keyClicks(f->textEdit(), text);
    }
  }
  // Reads the database and not the session, so it shows what was really saved. A missing record
  // comes back as an empty Structure, which lets a wait on one of its fields simply go on.
  Structure stored() { return db->collection<Structure>().get(1).value_or(Structure{}); }

  std::shared_ptr<RecordingCurrencyPicker> currencies;
  std::shared_ptr<RecordingPlacePicker> places;
};

TEST_F(SettingsTest, TheFormEditsACopyUntilAValidSave) {
  StructureForm* form = openSettings();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->field("name")->text(), "Boutique Akwa");
  // SetUp() gives neither value: they come with newStructure(). The margin is a decimal number and
  // shows its decimal, the stock alert is a whole number and shows none.
  EXPECT_EQ(form->field("margeProduit")->text(), "10.0");
  EXPECT_EQ(form->field("alertStock")->text(), "10");
  EXPECT_EQ(form->field("adresse")->text(), "Akwa");
  retype(form, "name", "Boutique Bali");
  // Typing reaches the working copy at once, while the structure in use keeps its name. That
  // separation is what makes it possible to leave the page without saving.
  EXPECT_EQ(settings()->editedStructure.name, "Boutique Bali");
  EXPECT_EQ(SessionState::shared()->currentStructure->name, "Boutique Akwa");

  // An invalid save keeps the page and stores nothing.
  retype(form, "email", "1234");
  // "1234" has the four characters the length rule asks for, so the save is stopped by the later
  // rule, that the text must read as a number or an address.
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  test::settle();
  EXPECT_EQ(form->field("email")->errorText(), "Le numero ou l'email est invalide");
  EXPECT_EQ(router->currentRoute(), "/reglages");
  // Leaving drops the edits.
  router->back();
  EXPECT_EQ(SessionState::shared()->currentStructure->name, "Boutique Akwa");
  EXPECT_EQ(stored().name, "Boutique Akwa");
  // Opening again checks that the working copy is taken anew from the structure in use and is not
  // left over from the page just closed.
  form = openSettings();
  EXPECT_EQ(form->field("name")->text(), "Boutique Akwa");
}

// "Enregistre" with a rule failing, pressed at the foot of the long form,
// brings the first failing field into view and gives it the focus; the
// messages are French. Typing follows the rule at once: another message for
// another fault, none once the text is valid, without a save.
TEST_F(SettingsTest, AFailingRuleIsScrolledToAndFocused) {
  // A widget reports hasFocus() only inside the active window, so without this step the focus
  // checks below would fail whatever the form does.
  window->activateWindow();
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  StructureForm* form = openSettings();
  ASSERT_NE(form, nullptr);
  QScrollArea* area = nullptr;
  // Climbs to the nearest scroll area around the form. Its viewport is the frame in which the
  // button and the failing field are placed further down.
  for (QWidget* w = form->parentWidget(); w != nullptr && area == nullptr; w = w->parentWidget()) {
    area = qobject_cast<QScrollArea*>(w);
  }
  ASSERT_NE(area, nullptr);
  // A row reads: type the fault, save, see the message, then optionally type a second fault and
  // see its own message, then type the valid text and see none. An empty stillWrong skips the
  // middle step.
  const struct {
    const char* field;
    const char* typed;
    const char* message;
    const char* valid;
    const char* stillWrong;  // typed before the valid text, with its message
    const char* stillWrongMessage;
  } cases[] = {
      {"email", "", "Le numero ou l'email de la structure est requis", "boutique@akwa.cm", "abc",
       "Il faut au moins 4 caracteres"},
      {"email", "abc", "Il faut au moins 4 caracteres", "boutique@akwa.cm", "1234",
       "Le numero ou l'email est invalide"},
      {"email", "1234", "Le numero ou l'email est invalide", "boutique@akwa.cm", "", ""},
      {"name", "", "Le nom de la structutre est requis", "Boutique Akwa", "", ""},
      {"adresse", "", "Le lieu de la structutre est requis", "Akwa", "", ""},
  };
  // The rounds share one page. Each of them ends with a valid text, so the next one starts with a
  // single failing field, which is then also the first failing one.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " \"" + c.typed + "\"");
    retype(form, c.field, QString::fromUtf8(c.typed));
    QScrollBar* bar = area->verticalScrollBar();
    // Going to the foot of the form first gives the save something to do: a field near the top is
    // then out of sight and has to be brought back.
    bar->setValue(bar->maximum());
    test::settle();
    // The button's place is checked separately because the click is sent to the widget itself and
    // would not show whether a person could have reached it there.
    const QRect button(form->saveButton()->mapTo(area->viewport(), QPoint()),
                       form->saveButton()->size());
    EXPECT_TRUE(area->viewport()->rect().intersects(button)) << "pressed where it shows";
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    test::settle();
    XTextFieldText* field = form->field(QString::fromLatin1(c.field));
    EXPECT_EQ(field->errorText().toStdString(), c.message);
    EXPECT_TRUE(field->lineEdit()->hasFocus());
    // The check is contains() and not intersects(): the field has to be visible in full, not just
    // by an edge.
    const QRect shown(field->mapTo(area->viewport(), QPoint()), field->size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown))
        << shown.y() << " in " << area->viewport()->height();
    EXPECT_EQ(router->currentRoute(), "/reglages");
    if (*c.stillWrong) {
      retype(form, c.field, QString::fromUtf8(c.stillWrong));
      EXPECT_EQ(field->errorText().toStdString(), c.stillWrongMessage);
    }
    retype(form, c.field, QString::fromUtf8(c.valid));
    EXPECT_EQ(field->errorText(), QString()) << "gone once valid, before any save";
  }
  EXPECT_EQ(stored().email, "boutique@akwa.cm");
}

// A pulled flag code that is not two letters counts as none: the "CM" flag shows.
TEST_F(SettingsTest, AFlagCodeThatIsNotTwoLettersShowsTheDefaultFlag) {
  const QString cameroon = StructureSetupController::currencyToEmoji("CM");
  // The odd rows each break the rule differently: "CMR" is too long, "1A" has the right length but
  // a digit, and "é" is a single letter that takes two bytes in UTF-8, so a plain byte count would
  // let it through. "ng" is valid and is raised to capitals.
  const struct {
    std::optional<std::string> stored;
    QString shown;
  } cases[] = {
      {std::nullopt, cameroon},
      {"", cameroon},
      {"C", cameroon},
      {"CMR", cameroon},
      {"1A", cameroon},
      {"é", cameroon},
      {"FR", StructureSetupController::currencyToEmoji("FR")},
      {"ng", StructureSetupController::currencyToEmoji("NG")},
  };
  for (const auto& c : cases) {
    // The flag is set on the session's structure, from which the form takes its values, so the
    // page is opened again for each row.
    SessionState::shared()->currentStructure->currencyFlag = c.stored;
    StructureForm* form = openSettings();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->currencyFlag()->text(), c.shown) << c.stored.value_or("(none)");
  }
}

TEST_F(SettingsTest, EveryFieldRoundTripsThroughASave) {
  StructureForm* form = openSettings();
  ASSERT_NE(form, nullptr);
  // The address typed here is replaced later in the test by the one from the map, which is why the
  // comparison after reopening leaves "adresse" out and checks it by itself.
  const struct {
    const char* field;
    const char* typed;
  } texts[] = {{"name", "Atelier Bali"},        {"email", "690000123"},
               {"adresse", "Rue Joss"},          {"structureNUI", "M0123"},
               {"structureNC", "NC-77"},         {"boitePostal", "BP 12"},
               {"slogan", "Le style"},           {"margeProduit", "12.5"},
               {"alertStock", "7"},              {"tva", "19.25"},
               {"remise", "2.5"},                {"factureBottomText", "Merci"}};
  for (const auto& t : texts) retype(form, t.field, QString::fromUtf8(t.typed));
  // The company type is an auto-complete field and is not reached through field(), so its line
  // edit is typed into directly.
  QTest::keyClicks(qobject_cast<XAutoCompleteBase*>(form->societeTypeField())->lineEdit(), "GIE");
  EXPECT_EQ(form->societeTypeBox()->text(), "GIE");
  // The answer is queued before the click, because the recording picker replies from its queue
  // when the form asks.
  currencies->answers.push_back(Currency{"XAF", "franc CFA (BEAC)", "CM"});
  QTest::mouseClick(form->currencyButton(), Qt::LeftButton);
  // The stored "FCFA" is the picker's favourite as it stands.
  EXPECT_EQ(currencies->favourites, std::vector<std::string>{"FCFA"});
  EXPECT_EQ(form->currencyCode()->text(), "XAF");
  ASSERT_GE(form->modelTileCount(), 3);
  EXPECT_EQ(form->modelTile(0)->text(), "Varnel-0");
  // The second click on the same tile must not clear it: the tiles work as a one-of-many choice,
  // so an invoice model stays chosen and tile 0 gives way to tile 2.
  QTest::mouseClick(form->modelTile(2), Qt::LeftButton);
  QTest::mouseClick(form->modelTile(2), Qt::LeftButton);
  EXPECT_TRUE(form->modelTile(2)->isChecked());
  EXPECT_FALSE(form->modelTile(0)->isChecked());
  places->answers.push_back(PickedPlace{4.05, 9.7, "Rue de la Joie, Douala"});
  QTest::mouseClick(form->mapButton(), Qt::LeftButton);
  // A picked place brings its address and its coordinates together. The address overwrites the
  // "Rue Joss" typed above, and the coordinates are seen again in the stored record.
  ASSERT_TRUE(waitFor([&] { return form->field("adresse")->text() == "Rue de la Joie, Douala"; }));
  EXPECT_EQ(places->centres.size(), 1u);  // no position source: latitude 0, longitude 0
  EXPECT_EQ(places->centres.front(), (std::pair<double, double>{0, 0}));

  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  // The page change and the stored record are waited for one after the other, so the test does not
  // depend on which of them comes first.
  ASSERT_TRUE(waitFor([&] { return router->currentRoute() == "/comptabilite"; }));
  ASSERT_TRUE(waitFor([&] { return stored().name == "Atelier Bali"; }));
  const Structure s = stored();
  EXPECT_EQ(s.email, "690000123");
  EXPECT_EQ(s.adresse, "Rue de la Joie, Douala");
  EXPECT_EQ(s.latitude, 4.05);
  EXPECT_EQ(s.longitude, 9.7);
  EXPECT_EQ(s.structureNUI, "M0123");
  EXPECT_EQ(s.structureNC, "NC-77");
  EXPECT_EQ(s.boitePostal, "BP 12");
  EXPECT_EQ(s.societeType, "GIE");
  EXPECT_EQ(s.slogan, "Le style");
  EXPECT_EQ(s.margeProduit, 12.5);
  EXPECT_EQ(s.alertStock, 7);
  EXPECT_EQ(s.tva, 19.25);
  EXPECT_EQ(s.remise, 2.5);
  EXPECT_EQ(s.factureBottomText, "Merci");
  EXPECT_EQ(s.currencyCode, "XAF");
  EXPECT_EQ(s.currencyName, "franc CFA (BEAC)");
  EXPECT_EQ(s.currencyFlag, "CM");
  // Tile 2 stands for entry 2 of initModelPdf(), so the tiles and that list have to keep the same
  // order.
  EXPECT_EQ(s.modelFacture, StructureSetupController::initModelPdf().at(2));
  ASSERT_TRUE(s.modelMesures);
  ASSERT_EQ(s.modelMesures->size(), 1u);  // the measure models as stored
  EXPECT_EQ(*s.modelMesures->front()->titre, "Longueur de bras");
  EXPECT_EQ(SessionState::shared()->currentStructure->name, "Atelier Bali");

  // Opened again, the form shows what was saved.
  form = openSettings();
  for (const auto& t : texts) {
    if (std::string(t.field) == "adresse") continue;
    EXPECT_EQ(form->field(QString::fromLatin1(t.field))->text(), QString::fromUtf8(t.typed))
        << t.field;
  }
  EXPECT_EQ(form->field("adresse")->text(), "Rue de la Joie, Douala");
  EXPECT_EQ(form->currencyCode()->text(), "XAF");
  EXPECT_TRUE(form->modelTile(2)->isChecked());

  // A stored "XAF" stays as it is; the picker's "FCFA" is chosen again.
  const auto fcfa = std::find_if(allCurrencies().begin(), allCurrencies().end(),
                                 [](const Currency& c) { return c.code == "FCFA"; });
  ASSERT_NE(fcfa, allCurrencies().end());
  currencies->answers.push_back(*fcfa);
  QTest::mouseClick(form->currencyButton(), Qt::LeftButton);
  // The favourite handed to the picker follows the saved code: "FCFA" at the first opening, "XAF"
  // after the save above.
  EXPECT_EQ(currencies->favourites.back(), "XAF");
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return stored().currencyCode == "FCFA"; }));
  EXPECT_EQ(stored().currencyName, "Franc CFA");
  EXPECT_EQ(stored().currencyFlag, "CM");
  EXPECT_EQ(SessionState::shared()->currentStructure->currencyCode, "FCFA");
}

// The menu's header follows the stored structure: a rename saved from the
// form shows on the page it returns to, and so does one a pull brings.
TEST_F(SettingsTest, TheMenuHeaderFollowsARename) {
  // Looks the label up again at each call, since the current screen changes during the test. A
  // missing menu or label gives a text of its own, so a wait goes on and a failure prints
  // something readable.
  const auto headerName = [&]() -> QString {
    const SideMenu* menu = router->currentScreen()->findChild<SideMenu*>();
    const QLabel* line = menu ? menu->findChild<QLabel*>(QStringLiteral("structure")) : nullptr;
    return line ? line->text() : QStringLiteral("(no header)");
  };
  StructureForm* form = openSettings();
  ASSERT_NE(form, nullptr);
  retype(form, "name", "Boutique Bali");
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return router->currentRoute() == "/comptabilite"; }));
  // The comma in the expected prefix makes sure the name is complete; what follows it on the line
  // is left open.
  EXPECT_TRUE(waitFor([&] { return headerName().startsWith("Boutique Bali,"); }))
      << headerName().toStdString();

  // The record is written straight to the collection and the session is left alone, so the header
  // can only change by watching the stored data.
  Structure pulled = stored();
  pulled.name = "Atelier Joss";
  pulled.adresse = "Rue Joss";
  db->collection<Structure>().put(pulled);
  EXPECT_TRUE(waitFor([&] { return headerName().startsWith("Atelier Joss,"); }))
      << headerName().toStdString();
  const SideMenu* menu = router->currentScreen()->findChild<SideMenu*>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->findChild<QLabel*>(QStringLiteral("adresse"))->text(), "Rue Joss");
}

TEST_F(SettingsTest, NumbersThatDoNotReadStoreNothingAndStopTheSave) {
  StructureForm* form = openSettings();
  ASSERT_NE(form, nullptr);
  // "0" is a number and is stored, which keeps it apart from an empty field, which stores nothing.
  // "12.5" reads as a number but not as a whole one, so the stock alert refuses it.
  const struct {
    const char* field;
    const char* typed;
    bool stored;
  } cases[] = {{"margeProduit", "", false}, {"alertStock", "12.5", false},
               {"tva", "1..2", false},      {"tva", ".", false},
               {"remise", "0", true},       {"alertStock", "12", true}};
  // The rows run on the same page, so the last text of each field remains for the save below: an
  // empty margin, a lone point as tva, 0 as remise and 12 as alertStock.
  for (const auto& k : cases) {
    retype(form, k.field, QString::fromLatin1(k.typed));
    // The working copy is read right after typing and before any save: text that does not read as
    // a number leaves the member without a value instead of keeping the previous one.
    const Structure& e = settings()->editedStructure;
    const std::string f = k.field;
    const bool has = f == "margeProduit" ? e.margeProduit.has_value()
                     : f == "alertStock" ? e.alertStock.has_value()
                     : f == "tva"        ? e.tva.has_value()
                                         : e.remise.has_value();
    EXPECT_EQ(has, k.stored) << k.field << " " << k.typed;
  }
  // The lone point in "TVA(%)" is no rate: the save stops on it...
  const std::optional<double> storedTva = stored().tva;
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  test::settle();
  EXPECT_EQ(form->field("tva")->errorText(), QString::fromUtf8(XTextFieldText::kNoNumber));
  EXPECT_EQ(stored().tva, storedTva);
  // ...and the rate typed with a blank is stored as it shows.
  retype(form, "tva", QStringLiteral("19 .25"));
  // The blank is dropped as the text goes in, so "19 .25" shows as 19.25 and the same number is
  // saved. The empty margin left from above does not hold this save back.
  EXPECT_EQ(form->field("tva")->text(), "19.25");
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  // An empty optional compares unequal to a number, so the wait goes on until a rate is there.
  // 19.25 has an exact binary form, which makes the plain comparison reliable.
  ASSERT_TRUE(waitFor([&] { return stored().tva == 19.25; }));
  EXPECT_EQ(stored().alertStock, 12);
}

// Signed in to an account whose structure the backend does not hold: there
// is no structure to save the settings into. The save says so with a warning,
// keeps the page as typed and sends or stores nothing.
TEST_F(SettingsTest, WithoutAStructureInUseTheSaveSaysSoAndKeepsThePage) {
  // The structure is missing on both sides, in the database and in the session. The session's
  // object is emptied in place, so whoever shares it sees the change as well.
  db->collection<Structure>().remove(1);
  *SessionState::shared()->currentStructure = Structure{};
  // The connection is on so that a push sent by mistake would reach the backend. Offline, an empty
  // journal would prove nothing.
  probe->setConnected(true);
  StructureForm* form = openSettings();
  ASSERT_NE(form, nullptr);
  // Name, contact and address are the required fields. With all three valid the save passes the
  // form's rules and gets as far as asking for a structure.
  retype(form, "name", "Atelier Bali");
  retype(form, "email", "690000123");
  retype(form, "adresse", "Akwa");
  // The pulls of the pages opened have ended.
  const auto quiet = [] {
    auto sync = std::dynamic_pointer_cast<SynchronisationSmartRepositoryImpl>(
        ServiceLocator::instance().find<SynchronisationSmartRepository>());
    return !AppLoadingOverlay::instance()->isShowing() && (!sync || sync->exchange()->busy() == 0);
  };
  ASSERT_TRUE(waitFor(quiet));
  // Cleared only once the opening pulls have ended, since their requests to the same path would
  // otherwise be counted against the save.
  backend_->clearJournal();
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  test::settle();
  EXPECT_TRUE(CustomToast::warningToastOpen());
  EXPECT_FALSE(CustomToast::errorToastOpen());
  ToastBar* bar = ToastQueue::instance().current();
  ASSERT_NE(bar, nullptr);
  QStringList texts;
  for (QLabel* label : bar->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QString::fromUtf8(RegisterController::kNoStructureText)))
      << texts.join('|').toStdString();
  EXPECT_EQ(router->currentRoute(), "/reglages");
  EXPECT_EQ(form->field("name")->text(), "Atelier Bali");
  // Waits once more before looking for the absence of requests, so that a push still under way
  // would have reached the journal.
  ASSERT_TRUE(waitFor(quiet));
  EXPECT_TRUE(backend_->requestsTo("/api/sync/structures").empty());
  EXPECT_TRUE(db->collection<Structure>().getAll().empty());
  EXPECT_FALSE(SessionState::shared()->currentStructure->id);
  EXPECT_FALSE(SessionState::shared()->currentStructure->name);
}

TEST_F(SettingsTest, CompanyTypeSuggestionsFollowTheTypedText) {
  StructureForm* form = openSettings();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->societeTypeBox()->text(), "-/-");
  // The match ignores case and is made inside the word: "ar" finds both SARL and SARS, neither of
  // which begins with it.
  QTest::keyClicks(qobject_cast<XAutoCompleteBase*>(form->societeTypeField())->lineEdit(), "ar");
  EXPECT_EQ(settings()->societeTypeSuggestions.items(),
            (std::vector<QString>{"SARL", "SARS"}));
  settings()->societeTypeChosen("SARL");
  EXPECT_EQ(settings()->editedStructure.societeType, "SARL");
  // Choosing an entry ends the filtering, and the suggestions are the full list of six again.
  EXPECT_EQ(settings()->societeTypeSuggestions.size(), 6u);
}

TEST_F(SettingsTest, LogoIsUploadedAtTheSaveAndAFailedUploadStoresNothing) {
  StructureForm* form = openSettings();
  ASSERT_NE(form, nullptr);
  probe->setConnected(true);
  // The count is taken first and later checks are relative to it, so uploads made before this
  // point do not matter.
  const std::size_t uploadsBefore = backend_->uploads().size();
  picker->answers.push_back(writePicture("logo.png"));
  QTest::mouseClick(form->logoTile(), Qt::LeftButton);
  ASSERT_TRUE(form->pickedLogo());
  EXPECT_EQ(backend_->uploads().size(), uploadsBefore);  // nothing before the save

  // once() limits the refusal to the first upload. The second save meets the backend's usual
  // answer and can succeed.
  backend_->script("/api/file/upload/image", test::Answer::json(500, Json{{"message", "Plein"}}).once());
  retype(form, "name", "Avec logo");
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([] { return CustomToast::errorToastOpen(); }));
  EXPECT_EQ(router->currentRoute(), "/reglages");
  // The logo goes up before the record is written, so a refused upload also holds back the new
  // name. The picked picture stays in the form, and the next save sends it without a new choice.
  EXPECT_EQ(stored().name, "Boutique Akwa");
  EXPECT_TRUE(form->pickedLogo());

  // The first save has to be over before the second one is pressed: its toast is cleared and its
  // overlay has to go.
  ToastQueue::instance().clear();
  ASSERT_TRUE(waitFor([] { return !AppLoadingOverlay::instance()->isShowing(); }));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return stored().name == "Avec logo"; }));
  ASSERT_EQ(backend_->uploads().size(), uploadsBefore + 1);
  // The path begins with the structure's id, here 1, followed by the folder for profile pictures.
  EXPECT_NE(backend_->uploads().back().path.find("1/profil/"), std::string::npos);
  EXPECT_TRUE(stored().urlMediaLogo->starts_with(backend_->baseUrl()));
}

TEST_F(SettingsTest, SignatureIsUploadedClearedOrDroppedWithASave) {
  StructureForm* form = openSettings();
  ASSERT_NE(form, nullptr);
  probe->setConnected(true);
  const std::size_t uploadsBefore = backend_->uploads().size();
  // The pad is made large enough for the stroke, whose points reach x = 200 and y = 80, as the
  // picture takes the size of the pad.
  form->signaturePad()->resize(300, 150);
  form->signaturePad()->addStroke({{10, 10}, {100, 80}, {200, 40}});
  QTest::mouseClick(form->signatureSave(), Qt::LeftButton);
  // Unlike the logo, the signature is uploaded by its own button and not by the page's save. What
  // comes back goes into the working copy alone.
  ASSERT_TRUE(waitFor([&] { return settings()->editedStructure.signatureDeLaDirectionPath.has_value(); }));
  ASSERT_EQ(backend_->uploads().size(), uploadsBefore + 1);
  EXPECT_NE(backend_->uploads().back().path.find("/signature/"), std::string::npos);
  EXPECT_EQ(backend_->uploads().back().contentType, "image/png");
  EXPECT_FALSE(stored().signatureDeLaDirectionPath.has_value());  // stored only by a save
  EXPECT_FALSE(form->signaturePad()->isVisible());

  ASSERT_TRUE(waitFor([] { return !AppLoadingOverlay::instance()->isShowing(); }));
  QTest::mouseClick(form->signatureClear(), Qt::LeftButton);
  EXPECT_EQ(settings()->editedStructure.signatureDeLaDirectionPath, "");
  EXPECT_TRUE(form->signaturePad()->isEmpty());
  EXPECT_FALSE(stored().signatureDeLaDirectionPath.has_value());

  // "Annuler" drops the signature and saves the form, which closes the page.
  retype(form, "slogan", "Signe");
  QTest::mouseClick(form->signatureCancel(), Qt::LeftButton);
  // The slogan typed just before is the marker: finding it in the database shows that the button
  // saved the whole form and not just the signature.
  ASSERT_TRUE(waitFor([&] { return stored().slogan == "Signe"; }));
  EXPECT_EQ(stored().signatureDeLaDirectionPath, "");
  EXPECT_EQ(router->currentRoute(), "/comptabilite");
}

TEST_F(SettingsTest, AddStructurePageCreatesAFurtherStructure) {
  router->offAll("/comptabilite");
  router->push("/add-structure");
  auto* screen = router->currentScreen()->findChild<AddStructureScreen*>();
  if (screen == nullptr) screen = qobject_cast<AddStructureScreen*>(router->currentScreen());
  ASSERT_NE(screen, nullptr);
  StructureForm* form = screen->form();
  // This page's form has no map button, so the address can only be typed here.
  EXPECT_EQ(form->mapButton(), nullptr);
  EXPECT_EQ(form->field("margeProduit")->text(), "10.0");
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  test::settle();
  EXPECT_EQ(form->field("name")->errorText(), "Le nom de la structutre est requis");
  retype(form, "name", "Succursale");
  retype(form, "email", "succ@shop.cm");
  retype(form, "adresse", "Bepanda");
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return router->currentRoute() == "/comptabilite"; }));
  const auto all = db->collection<Structure>().getAll();
  ASSERT_EQ(all.size(), 2u);
  // The order of getAll() is not relied on: of exactly two records, the added one is the one whose
  // id is not 1.
  const Structure& added = all[0].id == 1 ? all[1] : all[0];
  EXPECT_EQ(added.name, "Succursale");
  EXPECT_EQ(added.adresse, "Bepanda");
  EXPECT_EQ(added.apiObjetId, "code");
  EXPECT_EQ(added.margeProduit, 10.0);
  const auto& ids = SessionState::shared()->currentUser->structureListIds;
  ASSERT_TRUE(ids);
  // The new id goes in front of the existing one, both in the session and in the stored account.
  EXPECT_EQ(*ids, (std::vector<std::int64_t>{*added.id, 1}));
  // Creating a further structure does not switch to it: the session and the preference still name
  // structure 1.
  EXPECT_EQ(SessionState::shared()->currentStructure->id, 1);
  EXPECT_EQ(prefs->value("currentStructureId").toLongLong(), 1);
  EXPECT_EQ(db->collection<UserAccount>().get(77)->structureListIds->front(), *added.id);
}

// A further structure takes the currency of the one in use (that of a first
// structure when it has none), is pushed with it, and joins the list of the
// settings page left open below.
TEST_F(SettingsTest, AFurtherStructureTakesTheCurrencyAndJoinsTheOpenSettingsList) {
  // Works on a copy and hands it back through the session. With no currency code there,
  // newStructure() falls back to the first structure's currency, code and name together.
  Structure current = *SessionState::shared()->currentStructure;
  current.currencyCode.reset();
  SessionState::shared()->updateSessionStructureInfo(current);
  const Structure fresh = StructureSetupController::newStructure();
  EXPECT_EQ(fresh.currencyCode, "FCFA");
  EXPECT_EQ(fresh.currencyName, "Franc CFA");

  current.currencyCode = "EUR";
  current.currencyName = "Euro";
  current.currencyFlag = "EU";
  db->collection<Structure>().put(current);
  SessionState::shared()->updateSessionStructureInfo(current);
  probe->setConnected(true);
  ASSERT_NE(openSettings(), nullptr);
  // Kept so that the return can be checked against the same widget: the settings page must have
  // stayed alive below, and its list must grow without being opened again.
  QWidget* settingsPage = router->currentScreen();
  auto* list = settingsPage->findChild<QListView*>(QStringLiteral("structures"));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(waitFor([&] { return list->model()->rowCount() == 1; }));

  router->push("/add-structure");
  // The page's pull of the structures runs under the overlay.
  ASSERT_TRUE(waitFor([] { return !AppLoadingOverlay::instance()->isShowing(); }));
  StructureForm* form = router->currentScreen()->findChild<StructureForm*>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("currencyCode"))->text(), "EUR");
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("currencyName"))->text(), "Euro");
  QLabel* flag = form->findChild<QLabel*>(QStringLiteral("currencyFlag"));
  EXPECT_EQ(flag->text(), StructureSetupController::currencyToEmoji("EU"));
  // Drawn as a flag (blue and gold), not as two empty boxes.
  const QImage drawn = flag->grab().toImage();
  // Counts strongly coloured pixels. Black, white and grey have a saturation of 0 on a scale up to
  // 255, so outlines of empty boxes add next to nothing, while the blue and gold of a drawn flag
  // pass 120 over a wide area.
  int coloured = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) coloured += drawn.pixelColor(x, y).hsvSaturation() > 120 ? 1 : 0;
  }
  EXPECT_GT(coloured, 40);
  retype(form, "name", "Succursale");
  retype(form, "email", "succ@shop.cm");
  retype(form, "adresse", "Bepanda");
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return router->currentRoute() == "/reglages"; }));
  EXPECT_EQ(router->currentScreen(), settingsPage);
  ASSERT_TRUE(waitFor([&] { return list->model()->rowCount() == 2; }));

  std::optional<Structure> added;
  for (const Structure& s : storedStructures()) {
    if (s.id != 1) added = s;
  }
  ASSERT_TRUE(added);
  EXPECT_EQ(added->currencyCode, "EUR");
  // Searches the recorded requests for the added structure. Bodies that are not lists are passed
  // over, and a record without an id counts as 0 and so does not match. Until the push arrives the
  // result is empty, which makes it usable as a wait condition.
  const auto pushed = [&]() -> std::optional<Json> {
    for (const auto& r : backend_->requestsTo("/api/sync/structures")) {
      const Json body = r.jsonBody();
      if (!body.is_array()) continue;
      for (const Json& s : body) {
        if (s.value("id", std::int64_t{0}) == *added->id) return s;
      }
    }
    return std::nullopt;
  };
  ASSERT_TRUE(waitFor([&] { return pushed().has_value(); }));
  EXPECT_EQ(pushed()->value("currencyCode", Json()), "EUR");
  EXPECT_EQ(pushed()->value("currencyName", Json()), "Euro");
  EXPECT_EQ(pushed()->value("currencyFlag", Json()), "EU");
}

TEST_F(SettingsTest, AFurtherStructureThatIsNotStoredKeepsThePageWithAnError) {
  // The repository is exchanged before either page is opened, so that what the pages look up on
  // opening is the refusing one.
  ServiceLocator::instance().remove<StructureRepository>();
  ServiceLocator::instance().put<StructureRepository>(std::make_shared<RefusingStructures>());
  // Two routes lead to the creation of a structure, the page of its own and the settings page with
  // isForCreate, and both have to react alike.
  for (const char* route : {"/add-structure", "/reglages?isForCreate=true"}) {
    SCOPED_TRACE(route);
    router->offAll("/comptabilite");
    router->push(route);
    StructureForm* form = router->currentScreen()->findChild<StructureForm*>();
    ASSERT_NE(form, nullptr);
    retype(form, "name", "Jamais");
    retype(form, "email", "jamais@shop.cm");
    retype(form, "adresse", "Nulle part");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return CustomToast::errorToastOpen(); }));
    EXPECT_EQ(router->currentRoute(), route);
    EXPECT_EQ(form->field("name")->text(), "Jamais");
    EXPECT_EQ(SessionState::shared()->currentUser->structureListIds->size(), 1u);
    EXPECT_FALSE(AppLoadingOverlay::instance()->isShowing());
    // Without this the error toast of the first route would satisfy the wait of the second one
    // before its save had done anything.
    ToastQueue::instance().clear();
  }
}

TEST_F(SettingsTest, MeasureModelFormFillsAModel) {
  const std::size_t uploadsBefore = backend_->uploads().size();
  std::optional<ModelMesureEmbedded> saved;
  // The callback copies the finished model into saved, so an empty saved means that the form has
  // not handed anything over yet.
  auto* form = place(new ModelMessureCardAdd(std::make_shared<ModelMesureEmbedded>(),
                                             [&](const ModelMesureEmbedded& m) { saved = m; }),
                     QSize(500, 600));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  test::settle();
  EXPECT_EQ(form->field("titre")->errorText(), "Le titre est requis");
  EXPECT_FALSE(saved);
  QTest::keyClicks(form->field("titre")->lineEdit(), "Tour de taille");
  QTest::keyClicks(form->field("valeurMin")->lineEdit(), "40");
  QTest::keyClicks(form->field("valeurMax")->lineEdit(), "12");
  // The maximum ends as 12 although its field is blank at the save: clearing the text does not
  // clear a number that was read before.
  form->field("valeurMax")->lineEdit()->clear();  // keeps the last number that read
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
  EXPECT_EQ(saved->titre, "Tour de taille");
  EXPECT_EQ(saved->valeurMin, 40.0);
  EXPECT_EQ(saved->valeurMax, 12.0);
  EXPECT_FALSE(saved->clientSexe);  // the drop-down was not touched
  EXPECT_FALSE(saved->urlImage);
  EXPECT_EQ(backend_->uploads().size(), uploadsBefore);

  // Emptied so that the next wait cannot pass on the result of the first save. The same form is
  // saved again, this time with a picture, which calls for the connection.
  saved.reset();
  probe->setConnected(true);
  picker->answers.push_back(writePicture("bras.png"));
  QTest::mouseClick(form->pictureBox(), Qt::LeftButton);
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
  ASSERT_EQ(backend_->uploads().size(), uploadsBefore + 1);
  EXPECT_NE(backend_->uploads().back().path.find("/messure/"), std::string::npos);
  EXPECT_TRUE(saved->urlImage->starts_with(backend_->baseUrl()));
}

// The measure-model section: a card per model of the working list, in one
// scrolling row; a card's delete button (once confirmed) takes its model out
// of the list, and the save stores the list as it stands.
TEST_F(SettingsTest, MeasureModelCardsFollowTheWorkingList) {
  // A reference to the session's own structure: the two models are added to its list before the
  // page opens, behind the one that newStructure() brings.
  Structure& current = *SessionState::shared()->currentStructure;
  current.modelMesures->push_back(std::make_shared<ModelMesureEmbedded>(
      ModelMesureEmbedded{.titre = "Tour de poitrine", .clientSexe = ClientSexe::FEMME}));
  current.modelMesures->push_back(std::make_shared<ModelMesureEmbedded>(
      ModelMesureEmbedded{.titre = "Tour de cou", .description = "Au ras du col"}));
  StructureForm* form = openSettings();
  ASSERT_NE(form, nullptr);
  auto* row = form->findChild<QScrollArea*>(QStringLiteral("measureCards"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // A card without a description has no label for it at all, so a missing label gets a text that
  // the table below can name.
  const auto text = [](QWidget* card, const char* name) {
    auto* label = card->findChild<QLabel*>(QString::fromLatin1(name));
    return label != nullptr ? label->text() : QStringLiteral("(none)");
  };
  // Collects the titles in display order and checks on the way that the cards sit in the scrolling
  // row and not elsewhere in the form.
  const auto titres = [&] {
    QStringList shown;
    for (QWidget* card : form->measureCards()) {
      EXPECT_EQ(card->parentWidget(), row->widget());
      shown << text(card, "measureTitre");
    }
    return shown.join(", ");
  };
  const struct {
    const char* titre;
    const char* sexe;
    const char* description;
  } cards[] = {
      {"Longueur de bras", "Mixte",
       " longueur de pointe externe de l’épaule au poignet mesuré le long du côté extérieur."},
      {"Tour de poitrine", "Femme", "(none)"},
      {"Tour de cou", "Mixte", "Au ras du col"},  // no clientSexe
  };
  ASSERT_EQ(form->measureCards().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    QWidget* card = form->measureCards()[i];
    EXPECT_EQ(text(card, "measureTitre"), QString::fromUtf8(cards[i].titre));
    EXPECT_EQ(text(card, "measureSexe"), QString::fromUtf8(cards[i].sexe));
    EXPECT_EQ(text(card, "measureDescription"), QString::fromUtf8(cards[i].description));
    // With several cards the width leaves part of the next one in view: in a window 800 wide a
    // card takes at least 615. A lone card, checked further down, is divided by 1.15 and takes
    // 695.
    EXPECT_EQ(card->minimumWidth(), static_cast<int>(form->window()->width() / 1.3));
  }

  // "Annuler" keeps the model; "Continuer" takes it out.
  const auto confirm = [&](std::size_t i, const char* answer) {
    auto* remove = form->measureCards()[i]->findChild<DeleteButton*>();
    ASSERT_NE(remove, nullptr);
    remove->openConfirmation();
    ASSERT_NE(remove->popover(), nullptr);
    QTest::mouseClick(remove->popover()->findChild<XButton*>(QString::fromLatin1(answer)),
                      Qt::LeftButton);
    test::settle();
  };
  confirm(1, "cancel");
  EXPECT_EQ(titres(), "Longueur de bras, Tour de poitrine, Tour de cou");
  confirm(1, "continue");
  EXPECT_EQ(titres(), "Longueur de bras, Tour de cou");
  ASSERT_EQ(form->workingModels().size(), 2u);
  confirm(0, "continue");
  EXPECT_EQ(titres(), "Tour de cou");
  EXPECT_EQ(form->measureCards()[0]->minimumWidth(),
            static_cast<int>(form->window()->width() / 1.15));
  // The form removes models from a list of its own. The structure in use still has its three, so
  // leaving the page would bring them back.
  EXPECT_EQ(current.modelMesures->size(), 3u) << "the structure's list waits for the save";

  // A model made in the form joins the row.
  form->addMeasureModel();
  // addMeasureModel() returns while its dialog is open, which lets the test look the dialog up by
  // name and fill it in.
  auto* dialog = form->window()->findChild<QDialog*>(QStringLiteral("measureModelDialog"));
  ASSERT_NE(dialog, nullptr);
  auto* add = dialog->findChild<ModelMessureCardAdd*>();
  QTest::keyClicks(add->field("titre")->lineEdit(), "Tour de hanches");
  QTest::mouseClick(add->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return form->measureCards().size() == 2; }));
  EXPECT_EQ(titres(), "Tour de cou, Tour de hanches");

  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return router->currentRoute() == "/comptabilite"; }));
  // The pointer is tested before its size is read, because a structure may have no list of models.
  ASSERT_TRUE(waitFor([&] { return stored().modelMesures && stored().modelMesures->size() == 2; }));
  EXPECT_EQ(stored().modelMesures->at(0)->titre, "Tour de cou");
  EXPECT_EQ(stored().modelMesures->at(1)->titre, "Tour de hanches");
}

TEST_F(SettingsTest, RolesWithoutTheRouteSeeTheBrokenLink) {
  auto menu = std::make_shared<MenuController>(std::make_shared<LoginServices>(),
                                               std::make_shared<NotificationServices>());
  ServiceLocator::instance().put(menu);
  // The route itself still opens for these roles: the current screen is a ScreenFrame whose gate
  // is closed and whose content is the broken-link page in place of the form.
  for (UserRole role : {UserRole::COMPTABLE, UserRole::EMPLOYER}) {
    SessionState::shared()->currentUser->role = role;
    for (const char* route : {"/reglages", "/add-structure"}) {
      router->offAll("/comptabilite");
      router->push(route);
      auto* frame = qobject_cast<ScreenFrame*>(router->currentScreen());
      ASSERT_NE(frame, nullptr) << route;
      EXPECT_FALSE(frame->gateOpen()) << route;
      EXPECT_NE(qobject_cast<BrokenLink*>(frame->gatedContent()), nullptr) << route;
    }
  }
}

// A loopback tile and geocoding server: every tile a small PNG, places as JSON.
class MapPickerTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The server has to be running before its address is put into the settings below.
    ASSERT_TRUE(maps.start());
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(0xAA, 0xD3, 0xDF));
    QByteArray png;
    // The buffer writes into png without owning it, so the array has to be declared first and
    // filled before it is given to the server.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    // The coordinates come as strings, so the dialog has to convert them before it can move the
    // map.
    maps.script("/search", test::Answer::json(200, Json::array({Json{{"lat", "4.0511"},
                                                                     {"lon", "9.7679"},
                                                                     {"display_name", "Akwa, Douala"}}})));
    maps.script("/reverse", test::Answer::json(200, Json{{"display_name", "Boulevard de la Liberte, Akwa"}}));
    // The catch-all answers the tile requests, whose paths change with zoom and position, while
    // the two scripted paths keep their JSON.
    maps.script("*", test::Answer::reply(200, png, "image/png"));
    settings.tileUrl = QString::fromStdString(maps.baseUrl()) + "/tiles/{z}/{x}/{y}.png";
    settings.geocodingUrl = QString::fromStdString(maps.baseUrl());
    settings.userAgent = "Zelvora-test";
    // The tile cache lies in a temporary directory, so a tile kept by another test cannot stand in
    // for a request.
    settings.cacheDir = QString::fromStdString((dir.path() / "tiles").string());
  }

  test::TestBackend maps;
  test::TempDir dir;
  MapSettings settings;
};

TEST_F(MapPickerTest, SearchMovesTheMapAndConfirmGivesTheCentreAndItsName) {
  MapPickerDialog dialog(settings, 0, 0, window.get());
  dialog.resize(800, 600);
  dialog.show();
  ASSERT_TRUE(test::waitUntil([&] { return dialog.map()->loadedTiles() > 0; }));
  dialog.searchField()->setText("Akwa");
  // Called directly instead of through a key press; the results are there as soon as it returns,
  // so no wait follows.
  dialog.search();
  ASSERT_EQ(dialog.results()->count(), 1);
  // The map moves to the hit without a click on the result list.
  EXPECT_NEAR(dialog.map()->latitude(), 4.0511, 1e-6);
  EXPECT_NEAR(dialog.map()->longitude(), 9.7679, 1e-6);
  const int zoom = dialog.map()->zoom();
  QTest::mouseClick(dialog.zoomInButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.map()->zoom(), zoom + 1);
  QTest::mouseClick(dialog.zoomOutButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.map()->zoom(), zoom);
  QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(dialog.picked());
  EXPECT_NEAR(dialog.picked()->latitude, 4.0511, 1e-6);
  // The name comes from the reverse lookup of the centre, not from the search result, which reads
  // "Akwa, Douala".
  EXPECT_EQ(dialog.picked()->displayName, "Boulevard de la Liberte, Akwa");
  const auto reverse = maps.requestsTo("/reverse");
  // One lookup in total: searching and zooming ask for no name, the confirm does.
  ASSERT_EQ(reverse.size(), 1u);
  EXPECT_EQ(reverse.front().header("User-Agent"), "Zelvora-test");
  // At zoom 2 the world is 4 by 4 tiles and the point 0, 0 is the corner shared by tiles 1 and 2
  // both ways, so tile 1/1 is one of the four around the starting centre.
  EXPECT_FALSE(maps.requestsTo("/tiles/2/1/1.png").empty());
}

TEST_F(MapPickerTest, WithoutNetworkTheConfirmGivesTheCentreAndTheTypedAddress) {
  // The settings still point at the stopped server, so requests to it fail. The confirm must give
  // a place all the same, with the typed text in place of the name.
  maps.stop();
  MapPickerDialog dialog(settings, 4.05, 9.76, window.get());
  dialog.resize(600, 500);
  dialog.show();
  dialog.searchField()->setText("Chez Awa, Akwa");
  QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(dialog.picked());
  EXPECT_NEAR(dialog.picked()->latitude, 4.05, 1e-6);
  EXPECT_NEAR(dialog.picked()->longitude, 9.76, 1e-6);
  EXPECT_EQ(dialog.picked()->displayName, "Chez Awa, Akwa");
  EXPECT_EQ(dialog.map()->loadedTiles(), 0);
}

TEST_F(MapPickerTest, WorldPixelsRoundTrip) {
  for (const auto& [lat, lon] : std::vector<std::pair<double, double>>{{0, 0}, {4.05, 9.76}, {-33.9, 151.2}}) {
    double backLat = 0;
    double backLon = 0;
    // At zoom 12 the world is 256 times 4096, or 1048576, pixels wide, which makes a pixel about
    // 0.00034 degrees. The tolerance of 1e-9 therefore requires world pixels to keep their
    // fractions.
    TiledMap::fromWorldPixel(TiledMap::worldPixel(lat, lon, 12), 12, backLat, backLon);
    EXPECT_NEAR(backLat, lat, 1e-9);
    EXPECT_NEAR(backLon, lon, 1e-9);
  }
  // At zoom 1 the world is two tiles of 256 pixels each way, 512 in all, so latitude 0, longitude
  // 0 falls in the middle.
  EXPECT_EQ(TiledMap::worldPixel(0, 0, 1), QPointF(256, 256));
}

// Pictures of the settings pages, the pickers and the pad, to be looked at.
TEST_F(SettingsTest, Screenshots) {
#ifdef ZELVORA_SCREENSHOT_DIR
  const QString out = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
#else
  const QString out = QStringLiteral("screenshots");
#endif
  ASSERT_TRUE(QDir().mkpath(out));
  // The pause lets time-based drawing finish before the picture is taken, and settle() then works
  // off what is still pending.
  const auto shoot = [&](QWidget* w, const QString& name) {
    test::spinEventLoop(std::chrono::milliseconds(300));
    test::settle();
    const QString path = out + "/" + name + ".png";
    EXPECT_TRUE(w->grab().save(path)) << path.toStdString();
  };
  const struct {
    PlatformKind kind;
    QSize size;
    const char* name;
  } kinds[] = {{PlatformKind::desktop, {851, 650}, "desktop"}, {PlatformKind::phone, {400, 800}, "phone"}};
  for (const auto& k : kinds) {
    // The platform kind is a global setting. It is changed before the pages are opened, and put
    // back to desktop after the loop so that the later pictures are not taken as on a phone.
    Platform::setKind(k.kind);
    window->resize(k.size);
    pages->setGeometry(QRect(QPoint(0, 0), k.size));
    openSettings();
    shoot(pages, QStringLiteral("settings_reglages_%1").arg(k.name));
    router->offAll("/add-structure");
    shoot(pages, QStringLiteral("settings_add_structure_%1").arg(k.name));
  }
  Platform::setKind(PlatformKind::desktop);
  CurrencySheet sheet(kFirstCurrencyCode, window.get());
  sheet.resize(600, 380);
  sheet.show();
  shoot(&sheet, "settings_currency_picker");
  SignaturePad pad;
  pad.resize(320, 150);
  pad.addStroke({{20, 100}, {60, 40}, {90, 110}, {130, 50}, {170, 105}, {230, 60}, {300, 90}}, 30);
  shoot(&pad, "settings_signature_pad");
}

TEST_F(MapPickerTest, Screenshot) {
#ifdef ZELVORA_SCREENSHOT_DIR
  const QString out = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
#else
  const QString out = QStringLiteral("screenshots");
#endif
  ASSERT_TRUE(QDir().mkpath(out));
  MapPickerDialog dialog(settings, 4.05, 9.76, window.get());
  dialog.resize(851, 650);
  dialog.show();
  // The result is not checked: the wait gives the tiles time to arrive, and the picture is taken
  // with however many there are.
  test::waitUntil([&] { return dialog.map()->loadedTiles() >= 4; });
  test::settle();
  EXPECT_TRUE(dialog.grab().save(out + "/settings_map_picker.png"));
}

}  // namespace
}  // namespace zelvora
