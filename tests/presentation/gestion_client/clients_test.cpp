// Clients: the rules of the contact forms, and a manager creating, finding,
// editing, retyping, calling and deleting clients on the pages, against the
// real database and the loopback backend.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QUrlQuery>

#include "core/platform.h"
#include "infrastructure/dal/services/client_services.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/components/client_card.h"
#include "presentation/core/components/client_card_add.h"
#include "presentation/core/components/contact_rules.h"
#include "presentation/core/loading_overlay_view.h"
#include "presentation/gestion_client/controllers/client_controller.h"
#include "presentation/gestion_client/gestion_client_screen.h"
#include "presentation/gestion_client/contacts_fixture.h"
#include "presentation/main/app_startup.h"
#include "support/damaged_record.h"

namespace zelvora {
namespace {

// Each rule checks in a fixed order, first empty, then length, then form, and returns only the
// first message that applies. No message means the text is accepted.
TEST(ContactRulesTest, FirstFailingRuleGivesItsMessage) {
  using Rule = std::function<std::optional<QString>(const QString&)>;
  const Rule phone = &contact_rules::phoneOrEmail;
  const Rule supplier = &contact_rules::fournisseurPhone;
  // password() has a second parameter with a default, and a default is not part of a function's
  // type, so its address would not fit Rule. The lambdas fix that argument instead.
  const Rule password = [](const QString& t) { return contact_rules::password(t); };
  const Rule keptPassword = [](const QString& t) { return contact_rules::password(t, true); };
  const QString required = "email or phone number is required";
  const QString shortText = "email or phone number must be at least 4 digits long";
  const QString invalid = "invalid email or phone number";
  // Each row tells one step from the next. "abc" has 3 characters and fails on length; "1234" has
  // the 4 required but fails on form; "12345" passes. "ab#1" has its special character and still
  // gets the length message, as length comes first. A kept password may be left empty, but once
  // typed it meets the same rules.
  const struct {
    const char* rule;
    Rule check;
    const char* text;
    std::optional<QString> message;
  } cases[] = {
      {"phone", phone, "", required},
      {"phone", phone, "abc", shortText},
      {"phone", phone, "1234", invalid},
      {"phone", phone, "12345", std::nullopt},
      {"phone", phone, "awa_1@shop.cm", std::nullopt},
      {"phone", phone, "awa@shop.info", invalid},
      {"phone", phone, "+237690000001", invalid},
      {"phone", phone, "690 000 001", invalid},
      {"phone", phone, "690-000-001", invalid},
      {"supplier", supplier, "", "l'email ou le numero de telephone du fournisseur est requis"},
      {"supplier", supplier, "abc", "il faut au moins 04 carractere"},
      {"supplier", supplier, "1234", "l'email ou le numero de telephone est invalide"},
      {"supplier", supplier, "690000001", std::nullopt},
      {"password", password, "", "password is required"},
      {"password", password, "ab#1", "password must be at least 8 digits long"},
      {"password", password, "abcdefgh", "passwords must have at least one special character"},
      {"password", password, "abcdefg-", std::nullopt},
      {"kept password", keptPassword, "", std::nullopt},
      {"kept password", keptPassword, "abcdefgh",
       "passwords must have at least one special character"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.check(QString::fromUtf8(c.text)), c.message) << c.rule << " '" << c.text << "'";
  }
  EXPECT_EQ(contact_rules::required("", "Le nom est requis"), QString("Le nom est requis"));
  // Only an empty text counts as missing. The text is not trimmed first, so a single space passes.
  EXPECT_EQ(contact_rules::required(" ", "Le nom est requis"), std::nullopt);
}

// seed() writes through the service, stored() reads the database and shownNames() reads the page's
// list, so a test can check each side by itself. Tests that look at the backend's records call
// idle() first, because the server's copy follows the local save.
class ClientPagesTest : public test::ContactsFixture {
 protected:
  GestionClientScreen* list() const { return screen<GestionClientScreen>(); }
  std::shared_ptr<ClientController> controller() const {
    return ServiceLocator::instance().find<ClientController>();
  }

  // A client stored as the page would store it.
  Client seed(Client c) {
    c.structureId = kStructureId;
    ClientServices services;
    // The insert sets the id on this local copy; tests use the returned client's id to look the
    // record up later.
    test::runTask(services.insertClient(c));
    idle();
    return c;
  }

  // Clients marked as deleted are included, since a deletion keeps the record.
  std::vector<Client> stored() const { return db->collection<Client>().getAll(); }

  std::vector<std::string> shownNames() const {
    std::vector<std::string> names;
    QAbstractItemModel* shown = list()->page()->listView()->model();
    for (int r = 0; r < shown->rowCount(); ++r) {
      // A client without a name is listed as "", and the search test relies on that to see its
      // row.
      names.push_back(RecordListModel::recordAt<Client>(shown->index(r, 0))->nomComplet.value_or(""));
    }
    return names;
  }
};

// A name pasted with its line breaks holds one line: on screen, in the
// store and on the server.
TEST_F(ClientPagesTest, APastedNameWithALineBreakIsStoredOnOneLine) {
  openPage("/clients");
  ClientCardAdd* form = list()->sideForm();
  ASSERT_NE(form, nullptr);
  XTextFieldText* name = form->field("nomComplet");
  // Typed first, so the paste lands behind existing text and is not simply the whole value of the
  // field.
  QTest::keyClicks(name->lineEdit(), "Mme ");
  QApplication::clipboard()->setText(QStringLiteral("Marie\nClaire Ndongo\r\n"));
  QTest::keySequence(name->lineEdit(), QKeySequence::Paste);
  // The inner "\n" becomes one space and the closing "\r\n" also becomes just one, which leaves a
  // single space at the end. That space is not trimmed and is expected in the store and on the
  // server as well.
  EXPECT_EQ(name->text(), "Mme Marie Claire Ndongo ");
  // The name is what is tested, but the form does not save without a valid phone number or e-mail
  // here.
  type(form->field("telephone"), "690000001");
  click(form->saveButton());
  ASSERT_TRUE(saved());
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored().front().nomComplet, "Mme Marie Claire Ndongo ");
  idle();
  ASSERT_EQ(backend.records("clients").size(), 1u);
  EXPECT_EQ(backend.records("clients").front().at("nomComplet"), "Mme Marie Claire Ndongo ");
}

TEST_F(ClientPagesTest, SideFormCreatesAClientAndStartsAfresh) {
  openPage("/clients");
  ASSERT_NE(list(), nullptr);
  EXPECT_FALSE(list()->page()->showsList());  // nothing yet: the empty view
  ClientCardAdd* form = list()->sideForm();
  ASSERT_NE(form, nullptr);
  type(form->field("nomComplet"), "Awa & Fils");
  type(form->field("telephone"), "690000001");
  type(form->field("email"), "awa@shop.cm");
  // The choice is made by position: index 2 is ENTREPRISE, as the stored client shows below.
  // Reordering the types in the field would break this line.
  form->typeField()->choose(2);
  click(form->saveButton());
  ASSERT_TRUE(saved());
  EXPECT_EQ(toast().substr(0, 7), "success");
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/clients"});

  ASSERT_EQ(stored().size(), 1u);
  const Client c = stored().front();
  EXPECT_EQ(c.nomComplet, "Awa & Fils");
  EXPECT_EQ(c.telephone, "690000001");
  EXPECT_EQ(c.clientType, ClientType::ENTREPRISE);
  // The form asks for neither the structure nor the account; both have to be filled in from the
  // session when the client is saved.
  EXPECT_EQ(c.structureId, kStructureId);
  EXPECT_EQ(c.apiObjetId, kAccount);
  EXPECT_TRUE(c.createAt.has_value());
  EXPECT_TRUE(list()->page()->showsList());
  EXPECT_EQ(shownNames(), std::vector<std::string>{"Awa & Fils"});
  idle();
  ASSERT_EQ(backend.records("clients").size(), 1u);
  EXPECT_EQ(backend.records("clients").front().at("nomComplet"), "Awa & Fils");

  // A new form on a new PARTICULIER client, shared with the edit holder.
  ClientCardAdd* fresh = list()->sideForm();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->field("nomComplet")->text().isEmpty());
  EXPECT_EQ(fresh->client()->clientType, ClientType::PARTICULIER);
  EXPECT_EQ(controller()->clientEdit, controller()->clientSideForm);
}

TEST_F(ClientPagesTest, EditOnTheFormPageKeepsIdAndCreationTime) {
  const Client first = seed({.nomComplet = "Awa", .telephone = "690000001"});
  seed({.nomComplet = "Binta", .telephone = "690000002"});
  openPage("/clients");
  // The client changed last comes first, so Binta, seeded second, is row 0 and Awa is row 1. The
  // edit below addresses Awa by that row.
  ASSERT_EQ(shownNames(), (std::vector<std::string>{"Binta", "Awa"}));
  const std::optional<DateTime> created = db->collection<Client>().get(*first.id)->createAt;
  // Without this check two missing times would compare equal at the end and the test would pass
  // without a creation time.
  ASSERT_TRUE(created);

  list()->trigger("edit", 1);
  ASSERT_EQ(router->currentRoute(), "/clients/create");
  AddClientScreen* page = screen<AddClientScreen>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->form()->field("nomComplet")->text(), "Awa");
  type(page->form()->field("nomComplet"), "Awa Ndiaye");
  click(page->form()->saveButton());
  ASSERT_TRUE(saved());
  EXPECT_EQ(toast().substr(0, 7), "success");
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/clients"});

  const std::optional<Client> after = db->collection<Client>().get(*first.id);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->nomComplet, "Awa Ndiaye");
  EXPECT_EQ(after->createAt, created);  // an edit is no new creation
  EXPECT_EQ(stored().size(), 2u);
  // The edit made Awa the latest change, so she moves from row 1 to the top.
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"Awa Ndiaye", "Binta"}));
}

// A client whose stored bytes no longer read, among a few hundred: the page
// shows the others, the person is told once, calmly, and the page goes on.
TEST_F(ClientPagesTest, AClientThatDoesNotReadIsLeftOutAndToldOnce) {
  std::vector<Client> all;
  // Written straight to the collection with chosen ids and with update times one second apart.
  // Client 300 is the most recent and must come first, and a client can be damaged by its number.
  for (int i = 1; i <= 300; ++i) {
    all.push_back({.id = i, .structureId = kStructureId, .nomComplet = "client " + std::to_string(i),
                   .updateAt = DateTime::utc(2024, 1, 1).addSeconds(i)});
  }
  db->collection<Client>().putAll(all);
  // The damaging helper needs to know where a property lies in the stored object, so names are
  // translated to slots through the database's own description of the collection.
  const test::SlotOf slot = [this](const char* name) {
    return db->collectionCore("Client").property(name)->slot;
  };
  const auto damage = [&](std::int64_t id) {
    test::damageStoredObject(*db, "Client", id, [&](test::StoredBytes& b) {
      test::unreadableFlips()[1].flip(b, slot);  // a text offset past the object
    });
  };
  damage(137);
  AppStartup::tellRecordsLeftOut();
  // Empties the queue before the page opens, so the message waited for below can only come from
  // what happens after this.
  ToastQueue::instance().clear();
  openPage("/clients");

  // A damaged record is noticed when its row is read, so this pass over the rows is what triggers
  // the removal and its result is thrown away. The list then shrinks from 300 to 299, and the
  // names are read a second time.
  std::vector<std::string> names = shownNames();  // every row drawn once
  ASSERT_TRUE(waitFor([&] { return list()->page()->listView()->model()->rowCount() == 299; }));
  names = shownNames();
  EXPECT_EQ(names.size(), 299u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "client 137"), 0);
  EXPECT_EQ(names.front(), "client 300");
  EXPECT_TRUE(waitFor([] {
    return toast().find(AppStartup::kRecordLeftOutText) != std::string::npos;
  })) << toast();

  // Another record found unreadable later in the run is not told again.
  ToastQueue::instance().clear();
  damage(12);
  // Reloads the list so that client 12, damaged just now, is read again. With 137 already gone,
  // 300 minus 2 leaves 298 rows.
  test::runTask(controller()->getAllClient());
  shownNames();
  EXPECT_TRUE(waitFor([&] { return list()->page()->listView()->model()->rowCount() == 298; }));
  // Pending work is finished before the check for no message; otherwise a late second notice could
  // appear after the test had looked.
  idle();
  EXPECT_EQ(toast(), "none");
  EXPECT_NE(list(), nullptr) << "the page still shows";
}

TEST_F(ClientPagesTest, SearchLooksInNameAndEmailIgnoringCase) {
  seed({.nomComplet = "Awa Ndiaye", .email = "awa@shop.cm", .telephone = "690000001"});
  seed({.nomComplet = "Binta", .email = "binta@SHOP.cm", .telephone = "690000002"});
  // Found by no search on name or e-mail, yet it must show while the search is empty, as the first
  // row because it was stored last.
  seed({.telephone = "690000003"});  // neither name nor e-mail
  openPage("/clients");
  QLineEdit* search = list()->page()->search()->lineEdit();
  // "shop" finds Binta through "SHOP.cm", her e-mail alone. "69000" occurs in all three phone
  // numbers and must still find nobody.
  const struct {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"", {"", "Binta", "Awa Ndiaye"}},
      {"NDI", {"Awa Ndiaye"}},
      {"shop", {"Binta", "Awa Ndiaye"}},
      {"69000", {}},  // the phone number is not searched
  };
  for (const auto& c : cases) {
    // Cleared before each case, as keyClicks() adds to the text already there. For the first case
    // nothing is typed and the full list is expected.
    search->clear();
    QTest::keyClicks(search, c.text);
    EXPECT_EQ(shownNames(), c.names) << c.text;
  }
  // A reload keeps the search in force, as the field shows it.
  search->clear();
  QTest::keyClicks(search, "NDI");
  test::runTask(controller()->getAllClient());
  EXPECT_EQ(shownNames(), std::vector<std::string>{"Awa Ndiaye"});
  EXPECT_EQ(search->text(), "NDI");
}

TEST_F(ClientPagesTest, BadgeRetypesAndDeleteAsksFirst) {
  const Client c = seed({.nomComplet = "Awa", .telephone = "690000001"});
  openPage("/clients");
  list()->trigger("type", 0);
  XButton* entreprise = popoverButton("ENTREPRISE");
  ASSERT_NE(entreprise, nullptr);
  click(entreprise);
  ASSERT_TRUE(saved());
  EXPECT_EQ(toast().substr(0, 7), "success");
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/clients"});
  EXPECT_EQ(db->collection<Client>().get(*c.id)->clientType, ClientType::ENTREPRISE);
  // Drops the success message of the type change, so it is not still standing when the deletion
  // starts.
  ToastQueue::instance().clear();

  list()->trigger("delete", 0);
  ASSERT_NE(popoverButton("cancel"), nullptr);
  click(popoverButton("cancel"));
  // Lets the cancelled popover go before the next one opens, so that the button looked up by name
  // belongs to the new popover.
  test::settle();
  EXPECT_EQ(shownNames().size(), 1u);
  list()->trigger("delete", 0);
  click(popoverButton("continue"));
  EXPECT_EQ(AppLoadingOverlay::instance()->view()->text(), "Effectuer");
  // The row goes as soon as the button is clicked, while the overlay still shows; the database is
  // only looked at once the overlay has closed.
  EXPECT_TRUE(shownNames().empty());  // at once, before the reload
  ASSERT_TRUE(waitFor([&] { return !AppLoadingOverlay::instance()->isShowing(); }));
  idle();
  const std::optional<Client> gone = db->collection<Client>().get(*c.id);
  ASSERT_TRUE(gone);  // kept, marked deleted
  EXPECT_TRUE(gone->deleteAt.has_value());
  // The deletion reaches the server as a change to the same record: there is still one client, now
  // with deleteAt set.
  ASSERT_EQ(backend.records("clients").size(), 1u);
  EXPECT_FALSE(backend.records("clients").front().at("deleteAt").is_null());
  EXPECT_FALSE(list()->page()->showsList());
}

TEST_F(ClientPagesTest, ContactMenuCallsWritesAndMailsWithWholeValues) {
  // The name is full of characters that mean something in a URL. Left unencoded, "&" would start
  // another parameter and "#" would cut off the rest as a fragment.
  state->updateSessionStructureInfo(
      Structure{.id = kStructureId, .name = QString::fromUtf8("Café & Co #1+2").toStdString()});
  seed({.nomComplet = "Awa", .email = "awa+shop@x.cm", .telephone = "690000001"});
  openPage("/clients");
  const struct {
    const char* entry;
    const char* scheme;
  } entries[] = {{"telephone", "tel"}, {"whatsapp", "whatsapp"}, {"email", "mailto"}};
  for (const auto& e : entries) {
    list()->trigger("contact", 0);
    XButton* button = popoverButton(e.entry);
    ASSERT_NE(button, nullptr) << e.entry;
    click(button);
    test::settle();
    // Each entry has to close its menu, or the next round would open a second one on top of it.
    EXPECT_EQ(Navigator::instance().topOverlay(), nullptr) << e.entry;  // the menu closed
    ASSERT_FALSE(urls->opened.empty());
    EXPECT_EQ(urls->opened.back().scheme(), e.scheme);
  }
  // One address for each entry, in the order of the loop, so the indexes below match telephone,
  // whatsapp and email.
  ASSERT_EQ(urls->opened.size(), 3u);
  EXPECT_EQ(urls->opened[0].toString(), "tel:690000001");
  const QUrlQuery whatsapp(urls->opened[1]);
  EXPECT_EQ(whatsapp.queryItemValue("phone", QUrl::FullyDecoded), "690000001");
  EXPECT_EQ(whatsapp.queryItemValue("text", QUrl::FullyDecoded),
            QString::fromUtf8("Message de \"Café & Co #1+2\n\""));
  // Exactly two parameters, phone and text: the "&" in the structure's name did not split the
  // message into a third.
  EXPECT_EQ(whatsapp.queryItems().size(), 2);
  // The "+" has to come back as a plus sign and not as a space, or the mail would go to another
  // address.
  EXPECT_EQ(urls->opened[2].path(QUrl::FullyDecoded), "awa+shop@x.cm");
}

TEST_F(ClientPagesTest, FormShowsItsMessagesAndRefusesRolesWithoutCreation) {
  int saves = 0;
  // Built without the page or the router; the callback only counts, so saves shows exactly when
  // the form lets a client through.
  ClientCardAdd form(std::make_shared<Client>(), [&](std::shared_ptr<Client>) { ++saves; });
  form.show();
  type(form.field("telephone"), "1234");
  // The phone message appears while typing, before any click. The missing name is only reported on
  // the attempt to save, and with either error present the callback is not called.
  EXPECT_EQ(form.field("telephone")->errorText(), "invalid email or phone number");
  click(form.saveButton());
  EXPECT_EQ(form.field("nomComplet")->errorText(), "Le nom est requis");
  EXPECT_EQ(saves, 0);
  type(form.field("nomComplet"), "Awa");
  // The telephone field also takes an e-mail address, so correcting it this way is enough for the
  // save to go through.
  type(form.field("telephone"), "awa@shop.cm");
  click(form.saveButton());
  EXPECT_EQ(saves, 1);

  signIn(UserRole::COMPTABLE);
  // A new form is built after the sign-in, because the first one was made for a role that may
  // create clients.
  ClientCardAdd refused(std::make_shared<Client>(), [&](std::shared_ptr<Client>) { ++saves; });
  EXPECT_FALSE(refused.allowed());
  EXPECT_NE(refused.findChild<BrokenLink*>(), nullptr);
}

TEST_F(ClientPagesTest, PhonePlusOpensAnEmptyForm) {
  Platform::setKind(PlatformKind::phone);
  seed({.nomComplet = "Awa", .telephone = "690000001"});
  openPage("/clients");
  EXPECT_EQ(list()->sideForm(), nullptr);
  // Opening Awa's form and going back leaves her behind as the client last edited. The plus button
  // must then start from a new client; otherwise her name would be in the form and a save would
  // change her record.
  list()->trigger("edit", 0);
  router->back();
  ASSERT_NE(list()->page()->plusButton(), nullptr);
  click(list()->page()->plusButton());
  ASSERT_EQ(router->currentRoute(), "/clients/create");
  AddClientScreen* page = screen<AddClientScreen>();
  EXPECT_TRUE(page->form()->field("nomComplet")->text().isEmpty());
  EXPECT_EQ(page->form()->typeField()->value(), ClientType::PARTICULIER);
}

TEST_F(ClientPagesTest, Screenshots) {
  state->updateSessionStructureInfo(Structure{.id = kStructureId, .name = "Atelier Soleil"});
  seed({.nomComplet = "Awa Ndiaye", .email = "awa@shop.cm", .telephone = "690000001",
        .clientType = ClientType::REVENDEUR});
  seed({.nomComplet = "Boutique Binta & Fils", .telephone = "690000002",
        .clientType = ClientType::ENTREPRISE});
  seed({.nomComplet = "Chantal", .telephone = "chantal@shop.cm"});
  for (PlatformKind kind : {PlatformKind::desktop, PlatformKind::phone}) {
    Platform::setKind(kind);
    const bool phone = kind == PlatformKind::phone;
    const QSize size = phone ? QSize(400, 800) : QSize(851, 650);
    const QString suffix = phone ? "_phone" : "_desktop";
    // The window and the pages get their size before the page opens, so the cards are laid out for
    // the width that is then photographed.
    window->resize(size);
    pages->setGeometry(QRect(QPoint(0, 0), size));
    openPage("/clients");
    shoot("clients_list" + suffix, size);
    expectCardsInView(list()->page()->listView(), 3);
    // Row 0 is Chantal, stored last. She has an address in the telephone field and no e-mail, so
    // only the telephone and whatsapp entries are looked for.
    list()->trigger("contact", 0);
    shoot("clients_contact_menu" + suffix, size);
    for (const char* entry : {"telephone", "whatsapp"}) {
      XButton* button = popoverButton(entry);
      ASSERT_NE(button, nullptr) << entry;
      EXPECT_TRUE(button->isVisible()) << entry;
    }
    // Closes the contact menu before the edit, which would otherwise be started with the menu
    // still on top of the page.
    Navigator::instance().backPage();
    // Row 1 is the middle client of three in either reading direction, "Boutique Binta & Fils",
    // which the form's name field confirms below.
    list()->trigger("edit", 1);
    shoot("clients_form" + suffix, size);
    AddClientScreen* page = screen<AddClientScreen>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->form()->field("nomComplet")->text(), "Boutique Binta & Fils");
    EXPECT_TRUE(page->form()->field("nomComplet")->isVisible());
    // isVisibleTo() asks whether the button or a parent up to the page has been hidden. It says
    // nothing about the button being scrolled out of sight.
    EXPECT_TRUE(page->form()->saveButton()->isVisibleTo(page));
  }
}

}  // namespace
}  // namespace zelvora
