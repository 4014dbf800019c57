// The purchase orders as a manager works them: an order for a supplier from
// the page's form and from the supplier order dialog (with its expense
// request), the WhatsApp message, the status menu with its expense requests,
// the delivery into stock, cancelling and deleting, failures, and the screens.
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QUrlQuery>

#include "core/clock.h"
#include "core/list/record_list_model.h"
#include "domain/providers/commande_repository_impl.h"
#include "infrastructure/dal/services/commande_services.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "infrastructure/dal/store_changes.h"
#include "presentation/core/components/picture_cache.h"
#include "presentation/core/components/stock_info_list.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/components/supplier_order_hook.h"
#include "presentation/core/date_format.h"
#include "presentation/core/launch_whatsapp.h"
#include "presentation/core/navigator.h"
#include "presentation/core/popover.h"
#include "presentation/core/util/path/pdf_preview.h"
#include "presentation/core/x_drop_down_base.h"
#include "presentation/gestion_client/contacts_fixture.h"
#include "presentation/gestion_commandes/commande_whatsapp.h"
#include "presentation/gestion_commandes/controllers/gestion_commande_controller.h"
#include "presentation/gestion_commandes/gestion_commande_screen.h"
#include "presentation/gestion_commandes/widgets/commande_card.h"
#include "presentation/gestion_commandes/widgets/commande_card_add.h"
#include "presentation/gestion_commandes/widgets/livraison_dialog.h"
#include "support/card_clicks.h"
#include "support/png_bytes.h"
#include "support/temp_dir.h"
#include "support/tz.h"

namespace zelvora {
namespace {

// Plays the life of a purchase order through the widgets and reads the result back from the local
// database: the orders, their expense requests and the stock of the products. The fixture stores
// one supplier with three products under a set clock and time zone, and its helpers press the
// parts of an order's card, switch the status shown and open the dialogs. An order leaves the list
// when its status changes, so a test shows the new status before it presses that card again.
// Replacing the order repository by one that throws covers the failures, and the last WhatsApp
// link opened is taken apart to check the message.
constexpr std::int64_t kSupplierId = 30;
// Three backquotes, which WhatsApp shows as fixed-width text when they surround a word; the
// messages put them around names.
const std::string kTicks = "```";

// An order store that cannot write: the insert fails before anything is kept.
class FailingCommandeRepository final
    : public RepositoryFrame<CommandeRepository, CommandeQuery> {
 public:
  // No orders and no error, so the page still opens normally and only the writing fails.
  QCoro::Task<std::vector<Commande>> findAllCommandesByStatus(CommandeStatus) override {
    co_return std::vector<Commande>{};
  }
  QCoro::Task<std::int64_t> insertCommandeDepense(
      Commande&, std::function<Depense(const Commande&)>) override {
    throw std::runtime_error("disk full");
    // Never reached, but it is what makes the function a coroutine: the exception then travels
    // through the task to whoever awaits it. Without a co_return this would be a plain function
    // that throws at the call.
    co_return 0;
  }
  QCoro::Task<bool> livrerCommande(Commande&, std::vector<StockReceipt>&) override {
    co_return false;
  }

 protected:
  QCoro::Task<std::int64_t> insert(Commande&) override {
    // The plain insert fails like the one with an expense above, so neither way of storing an
    // order can succeed.
    throw std::runtime_error("disk full");
    co_return 0;
  }
};

class CommandesTest : public test::ContactsFixture {
 protected:
  void SetUp() override {
    ContactsFixture::SetUp();
    // Fills the global hooks that the rest of the app calls for the supplier dialog and the
    // WhatsApp message. openSupplierDialog() calls through one of them, and TearDown empties them.
    installCommandeHooks();
    // The name holds "&" and "#", which have a meaning in a link: unless they are encoded, the
    // message would be cut short there. The member is filled before product() runs, since that
    // copies it into each product.
    supplier = Fourniseur{.id = kSupplierId,
                          .phone = "+237 699 11 22 33",
                          .structureId = kStructureId,
                          .nom = "Quincaillerie & Fils #2",
                          .adresse = "Rue 4, Bonabéri",
                          .createAt = Clock::now(),
                          .updateAt = Clock::now()};
    db->collection<Fourniseur>().put(supplier);
    // The last argument is an age in seconds, so 103 is the newest and the lists show 103, 102,
    // 101. The three differ on purpose: 101 has some stock left, 102 has none, and 103 has no
    // initial quantity.
    product(101, "Ciment 50kg", 20, 3, 4500.0, "sac", 3);
    product(102, "Fer à béton 10", 12, 0, 2500.0, "", 2);
    product(103, "Peinture blanche", std::nullopt, 5, 8000.0, "l", 1);
  }

  void TearDown() override {
    // The hooks, the open previews and the platform kind would otherwise reach into the next test.
    // The previews are children of the window, so they are finished before the base takes its part
    // down.
    supplierOrderDialog() = {};
    launchCommandeWhatsapp() = {};
    for (auto* preview : window->findChildren<PdfPreviewDialog*>()) preview->finish();
    Platform::setKind(std::nullopt);
    ContactsFixture::TearDown();
  }

  // An empty unit is left unset instead of being stored as an empty text, and a negative age gives
  // a date in the future, which the tests use to put a product at the top.
  void product(std::int64_t id, std::string name, std::optional<std::int64_t> qteInitial,
               std::int64_t qteRestante, double prix, std::string unite, int age) {
    Equipement e;
    e.id = id;
    e.structureId = kStructureId;
    e.name = std::move(name);
    e.qteInitial = qteInitial;
    e.qteRestante = qteRestante;
    e.prix = prix;
    if (!unite.empty()) e.unite = std::move(unite);
    e.equipementType = EquipementType::PRODUIT;
    e.fourniseurId = kSupplierId;
    // The supplier is carried over to the embedded type through its map of fields. The result is a
    // separate object, so a later change to the supplier member does not reach the products
    // already stored.
    e.fourniseurUserAccount = std::make_shared<FourniseurEmbedded>(
        record::fromMap<FourniseurEmbedded>(record::toMap(supplier)));
    e.createAt = Clock::now().addSeconds(-age);
    e.updateAt = Clock::now().addSeconds(-age);
    db->collection<Equipement>().put(e);
  }

  GestionCommandeScreen* list() const { return screen<GestionCommandeScreen>(); }
  std::shared_ptr<GestionCommandeController> controller() const {
    return ServiceLocator::instance().find<GestionCommandeController>();
  }
  // Returns deleted orders too, since a deletion only sets deleteAt; the tests rely on this to
  // check that mark. The same goes for expenses().
  std::vector<Commande> orders() { return db->collection<Commande>().getAll(); }
  std::vector<Depense> expenses() { return db->collection<Depense>().getAll(); }
  // Puts the first supplier of the form's menu on the order.
  void chooseFirstSupplier(CommandeCardAdd* form) {
    // The menu opens as an overlay, so it is looked up as the topmost one once events have
    // settled. An ASSERT that fails here leaves only this helper; the test itself goes on.
    click(form->supplierButton());
    test::settle();
    QWidget* menu = Navigator::instance().topOverlay();
    ASSERT_NE(menu, nullptr);
    auto* entry = menu->findChild<QPushButton*>(QStringLiteral("supplier0"));
    ASSERT_NE(entry, nullptr);
    entry->click();
    test::settle();
  }
  // The product must exist, as the result is dereferenced without a check.
  Equipement stored(std::int64_t id) { return *db->collection<Equipement>().get(id); }
  // A stored order of one line.
  Commande storedOrder(std::int64_t id, CommandeStatus status, const EquipementEmbedded& line) {
    // Written directly to the database without passing through the form or the service, so it
    // creates no expense request and moves no stock.
    Commande c{.id = id,
               .structureId = kStructureId,
               .commandeStatus = status,
               .equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>(
                   1, std::make_shared<EquipementEmbedded>(line)),
               .createAt = Clock::now(),
               .updateAt = Clock::now()};
    db->collection<Commande>().put(c);
    return c;
  }

  // Clicks a part of the card of `row`.
  void clickCard(const char* action, int row = 0) {
    // The parts of a card are painted and are not widgets, so the press is aimed at the area the
    // action has in that row. The row counts within the status shown, newest order first.
    QListView* view = list()->listView();
    const QModelIndex index = view->model()->index(row, 0);
    ASSERT_TRUE(index.isValid());
    ASSERT_TRUE(test::clickCardAction(view, index, action));
    test::settle();
  }
  // Moves the order of `row` to a status through the badge's menu.
  void chooseStatus(int entry, int row = 0) {
    // The badge opens a menu whose entries are numbered: 0 puts the order back to EN_COURS and 1
    // makes it LIVRE. The order then leaves the list on show, so row 0 may be another order
    // afterwards, or none.
    clickCard("status", row);
    Popover* menu = list()->cards()->openPopover();
    ASSERT_NE(menu, nullptr);
    auto* button = menu->findChild<QPushButton*>(QStringLiteral("entry%1").arg(entry));
    ASSERT_NE(button, nullptr);
    button->click();
    idle();
  }
  // Changes which orders the page lists: 0 for EN_COURS, 1 for LIVRE and 2 for the cancelled ones.
  // The overlay has to be gone before a card can be pressed.
  void showStatus(int entry) {
    list()->statusDropDown()->choose(entry);
    waitFor([] { return !AppLoadingOverlay::instance()->isShowing(); });
    idle();
  }
  // The dialog follows the status change after a delay. If it never comes, the wait runs out and
  // the result is null, which callers check.
  LivraisonDialog* deliveryDialog() {
    waitFor([this] { return list()->cards()->livraisonDialog() != nullptr; });
    return list()->cards()->livraisonDialog();
  }
  PdfPreviewDialog* preview() {
    waitFor([this] { return window->findChild<PdfPreviewDialog*>() != nullptr; });
    return window->findChild<PdfPreviewDialog*>();
  }
  // Goes through the hook, as another page would, with the supplier's products read from the store
  // at that moment. The dialog works on that copy.
  CommandeFournisseurDialog* openSupplierDialog() {
    EquipementServices services;
    std::vector<Equipement> products =
        test::runTask(services.findAllEquipementsByFourniseur(kSupplierId));
    supplierOrderDialog()(supplier, std::move(products), window.get());
    test::settle();
    return window->findChild<CommandeFournisseurDialog*>();
  }
  // The text and phone of the WhatsApp link opened last.
  std::pair<std::string, std::string> lastWhatsapp() {
    // An empty pair means that no link was opened. The decoding is complete, so "&", "#" and line
    // breaks come back as they were before they entered the link.
    if (urls->opened.empty()) return {};
    const QUrlQuery query(urls->opened.back());
    return {query.queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded).toStdString(),
            query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded).toStdString()};
  }
  // The closing of a message from the signed-in Awa: name, role and structure. It is kept apart
  // because both ways of ordering must end with the same words.
  std::string signature() {
    return " \n\nCoordialement, " + kTicks + "Awa Ndiaye" + kTicks + " Manager a " + kTicks +
           "Atelier Soleil" + kTicks + ".";
  }
  // Grabs only the rectangle of the first row from the viewport, so the list must have at least
  // one order and show it.
  void shootCard(const QString& name) {
    QListView* view = list()->listView();
    const QRect first = view->visualRect(view->model()->index(0, 0));
    const QString folder = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(view->viewport()->grab(first).save(folder + "/" + name + ".png"));
  }

  // Declared before the clock because members are built in that order: the clock's 10:00 is a
  // local time, and has to be read in this time zone.
  test::ScopedTz tz{"Africa/Douala"};
  ScopedClock clock{DateTime::local(2024, 5, 2, 10, 0)};
  Fourniseur supplier;
};

// Needs no fixture, since the text depends only on its arguments. The first case shows that a line
// without a quantity is written as *0*. The second shows what stands in for missing data: the name
// shrinks to a single space and the role becomes "Vendeur".
TEST(SupplierOrderMessageTest, TextAsSentToTheSupplier) {
  const std::string t = "```";
  const UserAccount awa{.firstName = "Awa", .lastName = "Ndiaye", .role = UserRole::GERANT};
  const struct {
    const char* what;
    std::string supplier;
    std::vector<SupplierOrderLine> lines;
    std::optional<UserAccount> user;
    std::string structure;
    std::string expected;
  } cases[] = {
      {"three lines",
       "Sow & Fils",
       {{3, "Ciment"}, {2, "Fer"}, {std::nullopt, "Peinture"}},
       awa,
       "Atelier",
       "Salut M./Mme " + t + "Sow & Fils" + t +
           ",\nNous esperons que vous allez bien!\n\nNous aurions besoin de: \n*3* -> Ciment"
           "\n*2* -> Fer\n*0* -> Peinture \n\nCoordialement, " +
           t + "Awa Ndiaye" + t + " Gerant(e) a " + t + "Atelier" + t + "."},
      {"nothing known",
       "",
       {},
       std::nullopt,
       "",
       "Salut M./Mme " + t + t +
           ",\nNous esperons que vous allez bien!\n\nNous aurions besoin de:  \n\nCoordialement, " +
           t + " " + t + " Vendeur a " + t + t + "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(supplierOrderMessage(c.supplier, c.lines, c.user, c.structure), c.expected);
  }
}

TEST_F(CommandesTest, ManagerOrdersThreeProductsAndReceivesThemOnce) {
  // Wide enough for the page to show its form beside the list, which sideForm() needs. The other
  // tests that picture or press the desktop layout use the same size.
  window->resize(851, 650);
  pages->setGeometry(window->rect());
  openPage("/commandes");
  ASSERT_NE(list(), nullptr);
  EXPECT_TRUE(list()->showsNoData());
  std::vector<std::pair<Commande, std::function<void()>>> previews;
  // Takes the place of the document preview: the order and its share action are kept, so the test
  // can check that nothing is sent until share is called.
  controller()->setPreview([&](const Commande& c, std::function<void()> share) {
    previews.emplace_back(c, std::move(share));
  });

  CommandeCardAdd* form = list()->sideForm();
  ASSERT_NE(form, nullptr);
  // The products load after the page opens; an earlier press would find no rows.
  ASSERT_TRUE(waitFor([&] { return form->equipements().size() == 3u; }));
  // Refused presses leave the order as it is.
  click(form->orderButton());
  EXPECT_EQ(toast(), "error||Erreur|Veillez selectionner des equipements a commander");
  QListView* products = form->productList();
  // Rows 0, 2 and 1 are products 103, 101 and 102. Picked out of order on purpose, to show that
  // the lines of the order follow the picks and not the list.
  for (int row : {0, 2, 1}) {
    QTest::mouseClick(products->viewport(), Qt::LeftButton, {},
                      products->visualRect(products->model()->index(row, 0)).center());
  }
  click(form->orderButton());
  EXPECT_EQ(toast(), "error||Erreur|Veillez selectionner ou creer un fournisseur");
  // Both refusals, first without products and then without a supplier, must have stored nothing.
  EXPECT_TRUE(orders().empty());

  chooseFirstSupplier(form);
  shoot(QStringLiteral("commandes_desktop_form"), QSize(851, 650));

  click(form->orderButton());
  ASSERT_TRUE(saved());
  EXPECT_EQ(toast().rfind("success", 0), 0u) << toast();
  ASSERT_EQ(orders().size(), 1u);
  const Commande order = orders().front();
  EXPECT_EQ(order.commandeStatus, CommandeStatus::EN_COURS);
  EXPECT_EQ(order.structureId, kStructureId);
  EXPECT_EQ(order.fourniseurAccountId, kSupplierId);
  ASSERT_EQ(order.equipements->size(), 3u);
  // Lines in the order they were picked; a product without quantity counts 0.
  EXPECT_EQ((*order.equipements)[0]->name, "Peinture blanche");
  EXPECT_EQ((*order.equipements)[1]->qteInitial, 20);
  EXPECT_EQ((*order.equipements)[2]->qteInitial, 12);
  // 20 x 4500 + 12 x 2500 = 90000 + 30000 = 120000. The paint has no quantity and adds nothing,
  // though it remains a line of the order.
  EXPECT_DOUBLE_EQ(*order.montantTotal, 20 * 4500.0 + 12 * 2500.0);
  EXPECT_EQ(router->currentRoute(), "/commandes") << "the side form keeps the page";
  EXPECT_FALSE(list()->showsNoData());
  // The side form starts a new order: no product ticked, no second order one click away.
  ASSERT_EQ(list()->sideForm(), form);
  // The form keeps its place on the page, so it has to be emptied after a save; a second press is
  // then refused for lack of products and the count stays at one.
  EXPECT_TRUE(form->selectedEquipements().empty());
  click(form->orderButton());
  EXPECT_EQ(toast(), "error||Erreur|Veillez selectionner des equipements a commander");
  EXPECT_EQ(orders().size(), 1u);

  // Offered once stored, the document's share action sends the message.
  ASSERT_EQ(previews.size(), 1u);
  // The preview receives the order as stored, with its id. Calling the share action is what opens
  // the link read next.
  EXPECT_EQ(previews[0].first.id, order.id);
  previews[0].second();
  const auto [phone, text] = lastWhatsapp();
  EXPECT_EQ(phone, "+237 699 11 22 33");
  EXPECT_EQ(text, "Salut M./Mme " + kTicks + "Quincaillerie & Fils #2" + kTicks +
                      ",\nNous esperons que vous allez bien!\n\nNous aurions besoin de: "
                      "\n*0* -> Peinture blanche\n*20* -> Ciment 50kg\n*12* -> Fer à béton 10" +
                      signature());
  shoot(QStringLiteral("commandes_desktop_list"), QSize(851, 650));
  shootCard(QStringLiteral("commandes_desktop_card"));

  // Received: the delivery dialog offers stock + ordered.
  chooseStatus(1);
  // The order is already LIVRE before the dialog is answered: the status and the stock are two
  // separate steps, and skipping the second does not undo the first.
  EXPECT_EQ(orders().front().commandeStatus, CommandeStatus::LIVRE);
  EXPECT_EQ(orders().front().userAccountId, kUserId);
  LivraisonDialog* dialog = deliveryDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->rows().size(), 3u);
  // Row 1 is the cement, with 20 bought and 3 left, and 20 ordered: the dialog offers 20 + 20 = 40
  // and 3 + 20 = 23.
  EXPECT_EQ(dialog->initialFields()[1]->text(), QStringLiteral("40"));
  EXPECT_EQ(dialog->stockFields()[1]->text(), QStringLiteral("23"));
  shoot(QStringLiteral("commandes_desktop_delivery"), QSize(851, 650));

  // A quantity that is no whole number stops the update with its message.
  for (const char* typed : {"abc", "", "2.5"}) {
    // Text, nothing and a fraction are each refused. The stock stays at 3 and the same dialog
    // stays open, so the entry can be corrected.
    SCOPED_TRACE(typed);
    type(dialog->stockFields()[1], QString::fromLatin1(typed));
    QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
    idle();
    EXPECT_EQ(dialog->stockFields()[1]->errorText(), QStringLiteral("entre une qte initial correct"));
    EXPECT_EQ(stored(101).qteRestante, 3);
    EXPECT_EQ(list()->cards()->livraisonDialog(), dialog);
  }
  // The figure typed is the stock after the delivery and not an amount to add: 25 replaces the 23
  // on offer and is stored as 25.
  type(dialog->stockFields()[1], QStringLiteral("25"));
  QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
  QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);  // a double tap
  ASSERT_TRUE(saved());
  idle();
  // 40 and 25 once only: had the second tap counted, the quantities would have been added again.
  // The name is checked because the update must not disturb the rest of the product.
  EXPECT_EQ(stored(101).qteInitial, 40);
  EXPECT_EQ(stored(101).qteRestante, 25);
  EXPECT_EQ(stored(101).name, "Ciment 50kg");
  // It had 0 left and 12 were ordered, so the offer of 12 was accepted unchanged.
  EXPECT_EQ(stored(102).qteRestante, 12);
  EXPECT_EQ(stored(103).qteRestante, 5) << "a line without quantity adds 0";
  EXPECT_TRUE(commandeLivree(orders().front()));

  // Back to EN_COURS and to LIVRE again: nothing more is offered or added.
  showStatus(1);
  // The order is in the LIVRE list, so that one is shown before its badge is pressed; once back to
  // EN_COURS it is in the other list, hence the second switch.
  chooseStatus(0);
  showStatus(0);
  chooseStatus(1);
  idle();
  // An order whose delivery was recorded keeps that mark through the change of status, so a second
  // LIVRE opens no dialog and the goods are not counted twice.
  EXPECT_EQ(list()->cards()->livraisonDialog(), nullptr);
  EXPECT_EQ(stored(101).qteRestante, 25);
  EXPECT_EQ(stored(102).qteRestante, 12);
}

// The order form shows a product's picture on its tile and the chosen
// supplier's picture on its chip, from a loopback picture server.
// The form follows the products while it is open: a delivery shows in its
// figures, the ticked product stays ticked by id, a product made elsewhere
// joins at the top and a deleted one leaves, and "Commander" takes the
// quantity the store holds.
TEST_F(CommandesTest, TheOrderFormFollowsTheProducts) {
  openPage("/commandes");
  CommandeCardAdd* form = list()->sideForm();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(waitFor([&] { return form->equipements().size() == 3u; }));
  // The pointer leads into the form's own list and is good only until that list is reloaded, so it
  // is asked for again after each change. Null means that the form does not have the product.
  const auto shown = [&](std::int64_t id) -> const Equipement* {
    for (const Equipement& e : form->equipements()) {
      if (e.id == id) return &e;
    }
    return nullptr;
  };
  // The position is the distance from the start of the list, which makes sense only for a product
  // the form has.
  const auto rowOf = [&](std::int64_t id) {
    return static_cast<int>(shown(id) - form->equipements().data());
  };
  form->toggle(rowOf(101));
  form->toggle(rowOf(103));
  ASSERT_EQ(form->selectedEquipements().size(), 2u);

  // Ten sacks of "Ciment 50kg" (20 bought, 3 left) received on another page.
  Commande received = storedOrder(70, CommandeStatus::LIVRE,
                                  {.id = 101, .name = "Ciment 50kg", .qteInitial = 10});
  // Builds the receipts from the order's line and the product as stored: 20 + 10 bought and 3 + 10
  // left. Delivering them through the service is what another page would do, and the open form is
  // told nothing directly.
  std::vector<StockReceipt> rows = livraisonRows(received, {stored(101)});
  ASSERT_TRUE(test::runTask(CommandeServices().livrerCommande(received, rows)));
  ASSERT_EQ(stored(101).qteInitial, 30);
  // Another device deletes "Peinture blanche", and a new product arrives.
  Equipement gone = stored(103);
  // The deletion mark comes with a new update time, as a change pulled from another device would
  // have.
  gone.deleteAt = Clock::now();
  gone.updateAt = Clock::now();
  db->collection<Equipement>().put(gone);
  // An age of -60 dates the product one minute ahead of the clock, so it is newer than any other,
  // including the cement just delivered.
  product(104, "Sable fin", 8, 8, 1000.0, "", -60);
  idle();

  // Still three, but not the same three: the sand came in and the paint went out.
  ASSERT_EQ(form->equipements().size(), 3u);
  EXPECT_EQ(form->equipements().front().id, 104) << "the newest change first";
  EXPECT_EQ(shown(103), nullptr);
  ASSERT_NE(shown(101), nullptr);
  EXPECT_EQ(shown(101)->qteInitial, 30);
  EXPECT_EQ(shown(101)->qteRestante, 13);
  const auto* model = form->productList()->model();
  const QModelIndex row = model->index(rowOf(101), 0);
  // The form's list and the model behind the cards are checked separately, since one could be
  // refreshed without the other.
  ASSERT_NE(RecordListModel::recordAt<Equipement>(row), nullptr);
  EXPECT_EQ(RecordListModel::recordAt<Equipement>(row)->qteRestante, 13) << "the card shows it";
  // The paint was ticked and is gone, so only the cement remains. The selection goes by id, as the
  // cement's position and figures have changed since it was ticked.
  ASSERT_EQ(form->selectedEquipements().size(), 1u) << "the deleted product left the selection";
  EXPECT_TRUE(form->isSelected(*shown(101)));

  chooseFirstSupplier(form);
  click(form->orderButton());
  ASSERT_TRUE(saved());
  std::vector<Commande> all = orders();
  // Sets aside order 70, stored above to stand for the delivery, so that only the one made by the
  // form is left.
  std::erase_if(all, [](const Commande& c) { return c.id == 70; });
  ASSERT_EQ(all.size(), 1u);
  ASSERT_EQ(all.front().equipements->size(), 1u);
  EXPECT_EQ((*all.front().equipements)[0]->id, 101);
  // 30 is the quantity after the delivery; 20, the one at the time of the tick, would mean that
  // the form had ordered from an old copy.
  EXPECT_EQ((*all.front().equipements)[0]->qteInitial, 30);
}

TEST_F(CommandesTest, TheOrderFormShowsTheProductAndSupplierPictures) {
  // The order of these declarations matters, since they are undone in reverse: the shared pointer
  // is cleared first, then the picture store goes, then its folder. Otherwise widgets could be
  // left with a pointer to a store that no longer exists.
  test::TempDir cache;
  PictureStore store(QString::fromStdString((cache.path() / "pictures").string()));
  PictureStore::useShared(&store);
  const auto restore = qScopeGuard([] { PictureStore::useShared(nullptr); });
  // Each picture is one plain colour, so finding that colour on the screen is enough to know which
  // picture was drawn.
  backend.script("/p/ciment.png",
                 test::Answer::reply(200, test::pngOf({48, 48}, Qt::red), "image/png"));
  backend.script("/p/fils.png",
                 test::Answer::reply(200, test::pngOf({48, 48}, Qt::blue), "image/png"));
  // Both records are changed before the page opens, so the form loads them with their picture
  // addresses from the start.
  Equipement ciment = stored(101);
  ciment.urlMedia = backend.baseUrl() + "/p/ciment.png";
  db->collection<Equipement>().put(ciment);
  supplier.profileImage = backend.baseUrl() + "/p/fils.png";
  db->collection<Fourniseur>().put(supplier);

  openPage("/commandes");
  CommandeCardAdd* form = list()->sideForm();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(waitFor([&] { return form->equipements().size() == 3u; }));
  // Counts the pixels of exactly this colour and asks for 200, out of the 48 x 48 = 2304 in the
  // picture. This leaves room for scaling and rounded corners without depending on where the
  // picture is placed.
  const auto shows = [](QWidget* w, const QColor& color) {
    const QImage image = w->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == color ? 1 : 0;
    }
    return count >= 200;
  };
  QWidget* tiles = form->productList()->viewport();
  // The picture comes over HTTP after the tile is first painted, so the tile is grabbed again and
  // again until it shows.
  EXPECT_TRUE(waitFor([&] { return shows(tiles, Qt::red); })) << "the product's picture";

  chooseFirstSupplier(form);
  EXPECT_TRUE(waitFor([&] { return shows(form->supplierButton(), Qt::blue); }))
      << "the supplier's picture";
}

TEST_F(CommandesTest, SupplierDialogRecordsTheOrderWithItsExpense) {
  window->resize(851, 650);
  pages->setGeometry(window->rect());
  openPage("/commandes");
  CommandeFournisseurDialog* dialog = openSupplierDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->rows().size(), 3u);  // last updated first: 103, 102, 101
  EXPECT_EQ(dialog->quantityFields()[0]->text(), QString()) << "no quantity: an empty field";
  EXPECT_EQ(dialog->quantityFields()[2]->text(), QStringLiteral("20"));
  // The fields follow the rows, so these are the paint, the iron and the cement. The last entry is
  // no number and appears as *0* in the message.
  type(dialog->quantityFields()[0], QStringLiteral("2"));
  type(dialog->quantityFields()[1], QStringLiteral("3"));
  type(dialog->quantityFields()[2], QStringLiteral("x"));
  shoot(QStringLiteral("commandes_desktop_supplier_dialog"), QSize(851, 650));
  const std::string message = "Salut M./Mme " + kTicks + "Quincaillerie & Fils #2" + kTicks +
                              ",\nNous esperons que vous allez bien!\n\nNous aurions besoin de: "
                              "\n*2* -> Peinture blanche\n*3* -> Fer à béton 10\n*0* -> Ciment 50kg" +
                              signature();
  EXPECT_EQ(dialog->message(), message);

  // A quantity that reads as no whole number orders nothing, and says so.
  type(dialog->quantityFields()[1], QStringLiteral("2.5"));
  // Nothing may be stored, not even the lines that are correct. The entry is put right below and
  // the same dialog is used again.
  click(dialog->orderButton());
  idle();
  EXPECT_TRUE(orders().empty());
  EXPECT_EQ(dialog->quantityFields()[1]->errorText(), QString::fromUtf8(XTextFieldText::kNoNumber));
  type(dialog->quantityFields()[1], QStringLiteral("3"));

  click(dialog->orderButton());
  PdfPreviewDialog* shown = preview();
  ASSERT_NE(shown, nullptr);
  idle();
  ASSERT_EQ(orders().size(), 1u);
  const Commande order = orders().front();
  EXPECT_EQ(order.commandeStatus, CommandeStatus::EN_COURS);
  // 2 x 8000 + 3 x 2500 = 16000 + 7500 = 23500, the sum the expense request must also carry. The
  // cement has no quantity and adds nothing.
  EXPECT_DOUBLE_EQ(*order.montantTotal, 2 * 8000.0 + 3 * 2500.0);
  EXPECT_FALSE((*order.equipements)[2]->qteInitial) << "not a whole number: no quantity";
  EXPECT_EQ(shown->fileName(), QString::fromStdString("commande_" + std::to_string(*order.id) + ".pdf"));
  // The order and its request are stored together: one order gives exactly one expense, tied to it
  // by commandeId and waiting for approval.
  ASSERT_EQ(expenses().size(), 1u);
  const Depense expense = expenses().front();
  EXPECT_EQ(expense.commandeId, order.id);
  EXPECT_EQ(expense.label, "Commande N°" + std::to_string(*order.id));
  // 5 articles is the sum of the quantities, 2 + 3, and not the number of lines, which is 3.
  EXPECT_EQ(expense.commentaire, "Achat de 5 articles au fournisseur Quincaillerie & Fils #2 le " +
                                     getLocalFormatDateTime1().format(Clock::now()));
  EXPECT_EQ(expense.depenseType, DepenseType::ACHAT_MATERIEL);
  EXPECT_EQ(expense.depenseState, DemandeDepenseState::EN_ATTENTTE);
  EXPECT_DOUBLE_EQ(*expense.sommeDepense, 23500.0);
  EXPECT_EQ(expense.neededByAccountId, kUserId);
  // Storing the order and showing its document must not contact the supplier; only the share
  // button opens the link.
  EXPECT_TRUE(urls->opened.empty()) << "nothing is sent before the share";
  ASSERT_NE(shown->shareButton(), nullptr);
  shown->shareButton()->click();
  EXPECT_EQ(lastWhatsapp(), std::make_pair(std::string("+237 699 11 22 33"), message));
  shown->finish();
  idle();

  // The order's expense request follows its status.
  test::runTask(controller()->getAllCommande());
  // The order was made from the dialog and not from the page's form, so the page's orders are
  // reloaded before the card is pressed.
  idle();
  chooseStatus(1);
  EXPECT_EQ(expenses().front().depenseState, DemandeDepenseState::VALIDE);
  LivraisonDialog* delivery = deliveryDialog();
  ASSERT_NE(delivery, nullptr);
  // Skipping closes the delivery without receiving anything: the order stays LIVRE, its expense
  // stays approved, and the stock is unchanged.
  QTest::mouseClick(delivery->skipButton(), Qt::LeftButton);
  idle();
  EXPECT_EQ(stored(102).qteRestante, 0) << "nothing received";

  // Cancelling asks first, then rejects and deletes the expense request.
  showStatus(1);
  clickCard("cancelOrDelete");
  // The first answer is "cancel", which must leave the order LIVRE; only the second round, with
  // "continue", changes it.
  ASSERT_NE(popoverButton("continue"), nullptr);
  click(popoverButton("cancel"));
  idle();
  EXPECT_EQ(orders().front().commandeStatus, CommandeStatus::LIVRE);
  clickCard("cancelOrDelete");
  click(popoverButton("continue"));
  idle();
  EXPECT_EQ(orders().front().commandeStatus, CommandeStatus::ANNULER);
  // The request is both refused and marked as deleted, so it no longer counts as money to spend.
  EXPECT_EQ(expenses().front().depenseState, DemandeDepenseState::REGETE);
  EXPECT_TRUE(expenses().front().deleteAt);

  // Deleting a cancelled order asks too, and the page stays.
  showStatus(2);
  // Kept to show that the deletion takes no page off the router: closing the question must not
  // also close the list behind it.
  const std::size_t depth = router->depth();
  clickCard("cancelOrDelete");
  click(popoverButton("continue"));
  idle();
  EXPECT_TRUE(orders().front().deleteAt);
  EXPECT_EQ(router->currentRoute(), "/commandes");
  EXPECT_EQ(router->depth(), depth);
  EXPECT_TRUE(list()->showsNoData());
}

TEST_F(CommandesTest, AFailedStoreSendsNothing) {
  // Replaced before the page is opened, so that the controller and the services it uses work with
  // the repository that throws.
  ServiceLocator::instance().remove<CommandeRepository>();
  ServiceLocator::instance().put<CommandeRepository>(std::make_shared<FailingCommandeRepository>());
  window->resize(851, 650);
  pages->setGeometry(window->rect());
  openPage("/commandes");
  int previews = 0;
  controller()->setPreview([&](const Commande&, std::function<void()>) { ++previews; });

  // From the supplier order dialog: neither the order nor its expense.
  CommandeFournisseurDialog* dialog = openSupplierDialog();
  ASSERT_NE(dialog, nullptr);
  click(dialog->orderButton());
  // saved() holds here although the store failed: it tells that the save has ended and not that it
  // succeeded. The toast is what gives the outcome.
  ASSERT_TRUE(saved());
  EXPECT_EQ(toast(), "error||Erreur|Un probleme est survenu");
  EXPECT_EQ(window->findChild<PdfPreviewDialog*>(), nullptr);
  // The quantities typed would be lost if the dialog closed on a failure; left open, it lets the
  // user try again.
  EXPECT_NE(window->findChild<CommandeFournisseurDialog*>(), nullptr) << "the dialog stays open";
  EXPECT_TRUE(orders().empty());
  EXPECT_TRUE(expenses().empty());
  // Closed by hand, since it would otherwise lie over the form that is used next.
  dialog->dismiss();
  test::settle();

  // From the page's form.
  CommandeCardAdd* form = list()->sideForm();
  ASSERT_TRUE(waitFor([&] { return form->equipements().size() == 3u; }));
  // Product and supplier are set directly and not by clicks; what matters here is only what
  // follows the press on the order button.
  form->toggle(0);
  form->chooseFourniseur(0);
  click(form->orderButton());
  ASSERT_TRUE(saved());
  EXPECT_EQ(toast(), "error||Erreur|Un probleme est survenu");
  // No preview and no link: both come after a successful store, so a supplier never hears of an
  // order that does not exist.
  EXPECT_EQ(previews, 0);
  EXPECT_TRUE(urls->opened.empty());
}

// The open list follows the store: an order stored elsewhere (a pull, the
// supplier dialog) shows at once, newest first; one that leaves the status
// shown, or is deleted, leaves the list.
TEST_F(CommandesTest, TheListFollowsTheStore) {
  openPage("/commandes");
  ASSERT_TRUE(list()->showsNoData());
  // Stores an order that is `age` seconds old, so a smaller age sorts higher, and returns it so
  // that the test can change it and store it again under the same id.
  const auto arrives = [&](std::int64_t id, CommandeStatus status, int age) {
    Commande c{.id = id,
               .structureId = kStructureId,
               .commandeStatus = status,
               .createAt = Clock::now().addSeconds(-age),
               .updateAt = Clock::now().addSeconds(-age)};
    db->collection<Commande>().put(c);
    return c;
  };
  const auto shown = [&] {
    std::vector<std::int64_t> ids;
    QAbstractItemModel* model = list()->listView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      ids.push_back(RecordListModel::recordAt<Commande>(model->index(row, 0))->id.value_or(0));
    }
    return ids;
  };
  const auto reports = [] {
    // Delivers the changes that are still held back for the open pages, then lets the pages react;
    // without it the list could be read too early.
    if (auto changes = StoreChanges::shared()) changes->flush();
    test::settle();
  };

  arrives(501, CommandeStatus::EN_COURS, 60);
  Commande newer = arrives(502, CommandeStatus::EN_COURS, 5);
  arrives(503, CommandeStatus::LIVRE, 1);
  Commande elsewhere = arrives(504, CommandeStatus::EN_COURS, 30);
  // Stored again under another structure before the changes are reported. The list must leave it
  // out although its status is the one shown.
  elsewhere.structureId = kStructureId + 1;
  db->collection<Commande>().put(elsewhere);
  reports();
  // 502 is 5 seconds old and 501 is 60, so 502 comes first. 503 has another status and 504 another
  // structure.
  EXPECT_EQ(shown(), (std::vector<std::int64_t>{502, 501}));
  EXPECT_FALSE(list()->showsNoData());

  // The two ways out of the list are tried together: 502 changes its status and 501 is marked as
  // deleted. The page then has to return to its "no data" state.
  newer.commandeStatus = CommandeStatus::LIVRE;
  db->collection<Commande>().put(newer);
  Commande gone = *db->collection<Commande>().get(501);
  gone.deleteAt = Clock::now();
  db->collection<Commande>().put(gone);
  reports();
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(list()->showsNoData());
}

// The delivery dialog keeps a press on its card (its title, between its
// fields); only a press beside the card closes it, receiving nothing.
TEST_F(CommandesTest, APressOnTheDialogsCardKeepsItOpen) {
  window->resize(851, 650);
  pages->setGeometry(window->rect());
  // Stored before the page opens, so that it is in row 0 when its badge is pressed.
  storedOrder(601, CommandeStatus::EN_COURS, {.id = 101, .name = "Ciment 50kg", .qteInitial = 20});
  openPage("/commandes");
  chooseStatus(1);
  // A guarded pointer, because the dialog destroys itself when it closes: it then becomes null,
  // where a plain pointer would be left dangling.
  QPointer<LivraisonDialog> dialog = deliveryDialog();
  ASSERT_NE(dialog, nullptr);
  QWidget* card = dialog->card();
  // The title is a widget on the card and the card is bare near its corner, so the two presses
  // take different paths: one starts in a child, the other on the card itself.
  for (QWidget* target : {static_cast<QWidget*>(dialog->findChild<QLabel*>(QStringLiteral("title"))),
                          card}) {
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, 2));
    test::settle();
    // Checked first and fatally, since the next line uses the dialog.
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
  }
  // The same offset, now measured from the corner of the whole dialog, falls outside the card.
  QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
  test::settle();
  EXPECT_TRUE(dialog.isNull());
  // Still the 3 from the set-up: the 20 on offer were not received, though the order itself was
  // already moved to LIVRE.
  EXPECT_EQ(stored(101).qteRestante, 3);
}

TEST_F(CommandesTest, AnAccountantSeesTheOrdersButNoForm) {
  // Signs in before the page is opened, as the form decides what to show from the signed-in user.
  signIn(UserRole::COMPTABLE);
  window->resize(851, 650);
  pages->setGeometry(window->rect());
  openPage("/commandes");
  ASSERT_NE(list(), nullptr);
  // The place of the form is still there, but it holds the broken link page. The order button was
  // never made, so orderButton() is null and must not be clicked.
  ASSERT_NE(list()->sideForm(), nullptr);
  EXPECT_NE(list()->sideForm()->findChild<BrokenLink*>(), nullptr);
  EXPECT_EQ(list()->sideForm()->orderButton(), nullptr);
}

TEST_F(CommandesTest, PhoneScreens) {
  // Set before the page is opened: on a phone the list has an add button, and the form is a page
  // of its own instead of a panel beside the list.
  Platform::setKind(PlatformKind::phone);
  const QSize phone(390, 780);
  window->resize(phone);
  pages->setGeometry(window->rect());
  openPage("/commandes");
  ASSERT_NE(list()->addButton(), nullptr);
  click(list()->addButton());
  idle();
  ASSERT_EQ(router->currentRoute(), "/commandes/create");
  auto* add = screen<AddCommandeScreen>();
  ASSERT_NE(add, nullptr);
  CommandeCardAdd* form = add->form();
  ASSERT_TRUE(waitFor([&] { return form->equipements().size() == 3u; }));
  form->chooseFourniseur(0);
  // Rows 1 and 2 are the iron and the cement; the paint in row 0, which has no quantity, is left
  // out.
  form->toggle(1);
  form->toggle(2);
  test::settle();
  shoot(QStringLiteral("commandes_phone_form"), phone);
  click(form->orderButton());
  ASSERT_TRUE(saved());
  idle();
  // This test sets no preview of its own, so the real one opens and covers the list. It has to be
  // finished before the page can be pictured or pressed.
  for (auto* p : window->findChildren<PdfPreviewDialog*>()) p->finish();
  idle();
  // Unlike the side form, which stays where it is, the form page closes after a save and the list
  // is back in front.
  ASSERT_EQ(router->currentRoute(), "/commandes");
  ASSERT_EQ(orders().size(), 1u);
  EXPECT_EQ(orders().front().structureId, kStructureId);
  shoot(QStringLiteral("commandes_phone_list"), phone);
  shootCard(QStringLiteral("commandes_phone_card"));
  chooseStatus(1);
  LivraisonDialog* delivery = deliveryDialog();
  ASSERT_NE(delivery, nullptr);
  shoot(QStringLiteral("commandes_phone_delivery"), phone);
  // The delivery is skipped, so the supplier dialog opened next shows the quantities of the
  // set-up.
  QTest::mouseClick(delivery->skipButton(), Qt::LeftButton);
  idle();
  openSupplierDialog();
  shoot(QStringLiteral("commandes_phone_supplier_dialog"), phone);
}

}  // namespace
}  // namespace zelvora
