/*
 * Runs the catalogue pages as a user would, from clicks on cards, grids and buttons through the
 * controller and uploads to the database. The fixture places its own repository, upload client and
 * picture picker in the service locator before any page opens, so tests can make stores fail and
 * decide what the picker returns. Some tests go through the router and whole pages, others build a
 * CatalogueCardAdd or CatalogueCard alone. Saves run asynchronously, so page tests wait for a
 * route or a store count before they check the result.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>

#include "core/list/record_list_model.h"
#include "core/platform.h"
#include "domain/providers/catalogue_repository_impl.h"
#include "presentation/core/app_fonts.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/image_picker.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/components/photo_field.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/popover.h"
#include "presentation/core/unsaved_input.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/gestion_catalogues/controllers/catalogue_controller.h"
#include "presentation/gestion_catalogues/gestion_catalogues_screen.h"
#include "presentation/gestion_catalogues/widgets/catalogue_card.h"
#include "presentation/gestion_catalogues/widgets/catalogue_card_add.h"
#include "presentation/gestion_catalogues/widgets/picture_grid.h"
#include "app/feature_pages.h"
#include "presentation/main/menu_fixture.h"
#include "support/geometry_checks.h"
#include "support/run_task.h"

namespace zelvora {
namespace {

// Differs from the signed-in structure's id, so its entries are another workshop's.
constexpr std::int64_t kOtherStructure = 11;

// The real repository, whose stores can be made to fail.
class SwitchableCatalogues final : public CatalogueRepository {
 public:
  // Reads go straight to the real repository, so pages show what the database holds even while
  // stores fail.
  QCoro::Task<> sync(std::int64_t id) override { return real->sync(id); }
  std::vector<Catalogue> storedRecords(const std::vector<std::int64_t>& ids) override {
    return real->storedRecords(ids);
  }
  QCoro::Task<std::vector<Catalogue>> findAllMesCreations() override {
    return real->findAllMesCreations();
  }
  QCoro::Task<std::vector<Catalogue>> findAllCataloguesByPublic(bool isPublic) override {
    return real->findAllCataloguesByPublic(isPublic);
  }

  bool failStores = false;
  // Counts attempts, failed ones included, so a test can wait for a save that stores nothing.
  int stores = 0;

 protected:
  // A refused store returns id 0 before the real repository is reached, so the database is
  // untouched. Otherwise the work goes through the real repository's insertCatalogue, which fills
  // in the caller's entry by reference.
  QCoro::Task<std::int64_t> insert(Catalogue& c) override {
    ++stores;
    if (failStores) co_return 0;
    co_return co_await real->insertCatalogue(c);
  }
  // Shares the switch and the counter with insert, so an edit fails the same way as a new entry.
  QCoro::Task<std::int64_t> update(Catalogue& c) override {
    ++stores;
    if (failStores) co_return 0;
    co_return co_await real->updateCatalogue(c);
  }
  // Deletions are neither counted nor affected by failStores.
  QCoro::Task<bool> remove(Catalogue& c) override { return real->deleteCatalogue(c); }

 private:
  std::shared_ptr<CatalogueRepositoryImpl> real = std::make_shared<CatalogueRepositoryImpl>();
};

class CatalogueScreensTest : public test::MenuFixture {
 protected:
  // The base fixture must run before state, client and registry are used, and the services are in
  // place before the feature pages are registered.
  void SetUp() override {
    AppFonts::install();
    MenuFixture::SetUp();
    state->updateSessionStructureInfo(Structure{.id = kStructureId,
                                                .email = "atelier@example.org",
                                                .name = "Atelier Soleil",
                                                .adresse = "Rue 12, Akwa, Douala"});
    ServiceLocator& locator = ServiceLocator::instance();
    repository = std::make_shared<SwitchableCatalogues>();
    // The locator and the fixture hold the same object, so setting failStores in a test reaches
    // the pages already open.
    locator.put<CatalogueRepository>(repository);
    locator.put(std::make_shared<UploadClient>(UploadClient{client}));
    locator.put<ImagePicker>(picker);
    registerFeaturePages(registry);
  }

  // Pending work is finished first, while the repository and the pages it may use still exist.
  void TearDown() override {
    idle();
    repository.reset();
    MenuFixture::TearDown();
  }

  // The pages are given the window's rectangle by hand, then the layout settles, so positions read
  // afterwards belong to the new size.
  void resize(QSize size) {
    window->resize(size);
    pages->setGeometry(window->rect());
    test::settle();
  }

  // Turns the event loop until `done` holds or the ceiling has passed.
  bool waitFor(const std::function<bool()>& done) {
    // Measured on the steady clock, which setting the date or a test's own clock does not move.
    const auto limit = std::chrono::steady_clock::now() + test::kEventCeiling;
    while (!done() && std::chrono::steady_clock::now() < limit) {
      test::spinEventLoop(std::chrono::milliseconds(10));
    }
    idle();
    // Asked again after idle(), so the answer describes the settled state. The condition runs many
    // times and must have no side effects.
    return done();
  }

  // Gives nullptr when the page shown holds no such screen, so callers assert the result before
  // using it.
  template <class Screen>
  Screen* open(const char* route) {
    router->push(route);
    idle();
    return router->currentScreen()->findChild<Screen*>();
  }

  std::shared_ptr<CatalogueController> pageController() {
    return ServiceLocator::instance().find<CatalogueController>();
  }

  // Only the other workshop's entries carry an owner snapshot; the signed-in structure's go
  // without, so their cards must take the owner from the session. Empty picture lists leave the
  // pointers null rather than pointing to empty vectors.
  Catalogue storeEntry(std::int64_t id, std::int64_t owner, std::string label,
                       std::vector<std::string> images = {},
                       std::vector<std::string> patrons = {}) {
    Catalogue c;
    c.id = id;
    c.structureId = owner;
    c.isPublic = true;
    c.label = std::move(label);
    if (owner == kOtherStructure) {
      c.structure = std::make_shared<StructureEmbedded>(
          StructureEmbedded{.id = owner,
                            .email = "lune@example.org",
                            .name = "Atelier Lune",
                            .adresse = "Bonapriso, Douala"});
    }
    if (!images.empty()) c.urlsImages = std::make_shared<std::vector<std::string>>(images);
    if (!patrons.empty()) c.urlsImagesPatron = std::make_shared<std::vector<std::string>>(patrons);
    // A higher id means a later creation date, which gives the entries a fixed order.
    c.createAt = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000 + id);
    c.updateAt = c.createAt;
    db->collection<Catalogue>().put(c);
    return c;
  }

  std::vector<Catalogue> storedEntries() { return db->collection<Catalogue>().getAll(); }

  // A real picture file, so the grid can show it.
  std::filesystem::path picture(const std::string& name, QColor color = QColor(0x8E, 0x24, 0xAA)) {
    const auto path = dir.path() / name;
    QImage image(60, 90, QImage::Format_RGB32);
    image.fill(color);
    // The format is named because Qt would otherwise choose it from the suffix. "dos.JPG" and
    // "patron.pdf" thus hold PNG data, and a refusal can come from the name alone.
    image.save(QString::fromStdString(path.string()), "PNG");
    return path;
  }

  // Replaces the whole text and does not send key events, so the result does not depend on a
  // keyboard layout.
  static void type(XTextFieldText* field, const QString& text) {
    QPlainTextEdit* edit = field->textEdit();
    edit->setFocus();
    edit->selectAll();
    // As typed (accents included): the selection is replaced.
    edit->insertPlainText(text);
  }

  QRect rowOf(CatalogueListScreen* screen, std::int64_t id) {
    return screen->list()->visualRect(screen->model()->index(screen->model()->rowOfId(id), 0));
  }

  // The cards are painted by the list's delegate, so their buttons are not widgets to look up.
  // This returns the rectangle a button occupies in the list, for a click at its centre; it is
  // empty when the card does not offer the action.
  QRect actionOf(CatalogueListScreen* screen, std::int64_t id, const char* action) {
    const QModelIndex index = screen->model()->index(screen->model()->rowOfId(id), 0);
    return screen->cards()->actionRect(screen->list(), index, QString::fromLatin1(action));
  }

  // The picture is compared with nothing: this fails when the folder or the file cannot be
  // written. A failed ASSERT here leaves the helper, not the calling test.
  void shoot(const QString& name) {
    test::settle();
    window->repaint();
    const QString folder = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(window->grab().save(folder + "/" + name + ".png")) << name.toStdString();
  }

  std::shared_ptr<SwitchableCatalogues> repository;
  // Each multiple pick takes the next entry of manyAnswers; once they are used up, a pick counts
  // as cancelled.
  std::shared_ptr<ScriptedImagePicker> picker = std::make_shared<ScriptedImagePicker>();
};

// The workshop owner publishes a creation from the desktop side form, with
// pictures of it and of its pattern, and finds it on the public catalogue
// beside another workshop's entry, each card naming its own owner.
TEST_F(CatalogueScreensTest, OwnerPublishesACreationAndSeesOtherWorkshops) {
  storeEntry(1, kOtherStructure, "Boubou brodé", {"https://127.0.0.1:1/boubou.png"});
  resize({1000, 700});
  // Made the bottom of the stack, because a save from the side form leaves /mes-catalogues for the
  // page below it.
  router->offAll("/catalogues");
  idle();
  auto* creations = open<GestionMesCreationScreen>("/mes-catalogues");
  ASSERT_NE(creations, nullptr);
  // The one stored entry is another workshop's, so it is not among the own creations.
  EXPECT_EQ(creations->model()->rowCount(), 0);
  CatalogueCardAdd* form = creations->sideForm();
  ASSERT_NE(form, nullptr);
  type(form->field("catalogueLabel"), QStringLiteral("Robe de mariée en dentelle"));
  // Used in the order of the clicks below: the two photos go to the images, the single file to the
  // patterns.
  picker->manyAnswers = {CatalogueCardAdd::Files{picture("face.png"), picture("dos.JPG")},
                         CatalogueCardAdd::Files{picture("patron.png")}};
  QTest::mouseClick(form->imagesGrid(), Qt::LeftButton);
  QTest::mouseClick(form->patronsGrid(), Qt::LeftButton);
  EXPECT_TRUE(form->imagesGrid()->tileSource(1).endsWith("dos.JPG"));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  // The save uploads three files before it stores, so its end is seen by the route change and not
  // right after the click.
  waitFor([this] { return router->currentRoute() == "/catalogues"; });

  // Stored, public, of the current structure; the side form left the page.
  EXPECT_EQ(router->currentRoute(), "/catalogues");
  ASSERT_EQ(backend.uploads().size(), 3u);
  const auto controller = pageController();
  ASSERT_EQ(controller->listMesCreation.size(), 1u);
  // The typed entry had no id; the one used here was given when it was stored.
  const auto stored = db->collection<Catalogue>().get(*controller->listMesCreation[0].id);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->label, "Robe de mariée en dentelle");
  EXPECT_EQ(stored->isPublic, true);
  EXPECT_EQ(stored->structureId, kStructureId);
  ASSERT_TRUE(stored->urlsImages && stored->urlsImagesPatron);
  EXPECT_EQ(stored->urlsImages->size(), 2u);
  EXPECT_EQ(stored->urlsImagesPatron->size(), 1u);

  auto* catalogue = router->currentScreen()->findChild<GestionCatalogueScreen*>();
  ASSERT_NE(catalogue, nullptr);
  // Entry 1 and the new creation, which is public without the user having asked for it.
  ASSERT_EQ(catalogue->model()->rowCount(), 2);
  const auto* other = RecordListModel::recordAt<Catalogue>(
      catalogue->model()->index(catalogue->model()->rowOfId(1), 0));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(CatalogueCard::ownerOf(*other).name, QStringLiteral("Atelier Lune"));
  EXPECT_EQ(CatalogueCard::ownerOf(*stored).name, QStringLiteral("Atelier Soleil"));
  // Only the current structure's entry offers its actions.
  EXPECT_TRUE(actionOf(catalogue, 1, "edit").isEmpty());
  EXPECT_FALSE(actionOf(catalogue, *stored->id, "edit").isEmpty());
  EXPECT_FALSE(actionOf(catalogue, *stored->id, "delete").isEmpty());
}

// A card names the entry's own owner, never the structure in use.
TEST_F(CatalogueScreensTest, CardNamesTheEntrysOwnOwner) {
  // A snapshot wins; without one, the signed-in structure's own entry takes the session's name.
  // The last case has neither, and must stay blank rather than show the session's "Atelier
  // Soleil".
  const struct {
    std::optional<std::int64_t> structureId;
    bool snapshot;
    const char* name;
    const char* email;
  } cases[] = {
      {kOtherStructure, true, "Atelier Lune", "lune@example.org"},
      {kStructureId, false, "Atelier Soleil", "atelier@example.org"},
      {kOtherStructure, false, "", ""},
  };
  for (const auto& c : cases) {
    Catalogue entry;
    entry.structureId = c.structureId;
    if (c.snapshot) {
      entry.structure = std::make_shared<StructureEmbedded>(
          StructureEmbedded{.id = kOtherStructure, .email = "lune@example.org",
                            .name = "Atelier Lune"});
    }
    const CatalogueCard::Owner owner = CatalogueCard::ownerOf(entry);
    EXPECT_EQ(owner.name, QString::fromUtf8(c.name));
    EXPECT_EQ(owner.email, QString::fromUtf8(c.email));
  }
}

// The strips show only for the sets an entry has.
TEST_F(CatalogueScreensTest, CardShowsTheStripsOfItsPictures) {
  // The callback refuses every entry, which is why the edit rectangle is expected to be empty in
  // each case.
  CatalogueCard card([](const Catalogue&) { return false; });
  // Much taller than a card needs, so a strip is missing because of the entry and not for lack of
  // room.
  const QRect area(0, 0, 500, 2000);
  const struct {
    std::vector<std::string> images, patrons;
    bool imageStrip, patronStrip;
  } cases[] = {
      {{}, {}, false, false},
      {{}, {"p"}, false, true},
      {{"a", "b"}, {}, true, false},
      {{"a"}, {"p"}, true, true},
  };
  for (const auto& c : cases) {
    Catalogue entry;
    entry.label = "Robe";
    if (!c.images.empty()) entry.urlsImages = std::make_shared<std::vector<std::string>>(c.images);
    if (!c.patrons.empty()) {
      entry.urlsImagesPatron = std::make_shared<std::vector<std::string>>(c.patrons);
    }
    // The layout is computed without painting, so the addresses can be plain letters that are not
    // loaded.
    const auto g = card.geometryOf(area, entry);
    EXPECT_EQ(!g.images.isEmpty(), c.imageStrip);
    EXPECT_EQ(!g.patrons.isEmpty(), c.patronStrip);
    EXPECT_EQ(!g.patronTitle.isEmpty(), c.patronStrip);
    EXPECT_TRUE(g.edit.isEmpty());
  }
}

// A failed upload stops the save: nothing is stored and the form keeps what
// was picked; the retry sends only what was not sent, and the picks are
// gone after it.
TEST_F(CatalogueScreensTest, FailedUploadStopsTheSaveAndTheRetrySendsTheRest) {
  Observable<Catalogue> source{Catalogue{}};
  std::vector<Catalogue> saved;
  // The form stands alone here, and its save callback records the entry instead of storing it. An
  // empty list therefore means the save stopped before the callback.
  CatalogueCardAdd form(source, [&saved](const Catalogue& entry) { saved.push_back(entry); });
  form.resize(400, 600);
  form.show();
  type(form.field("catalogueLabel"), QStringLiteral("Jupe"));
  picker->manyAnswers = {CatalogueCardAdd::Files{picture("a.png"), picture("b.png")}};
  form.pickImages();
  // The first file is answered normally, the second with a 500.
  test::Answer first;
  first.mode = test::Answer::Mode::kProtocol;
  backend.script("/api/file/upload/image", first.once());
  backend.script("/api/file/upload/image", test::Answer::json(500, {{"message", "plein"}}).once());

  EXPECT_FALSE(test::runTask(form.save()));
  EXPECT_TRUE(saved.empty());
  // The address of the file that did arrive is not written to the entry yet; a set is entered when
  // it is complete.
  EXPECT_FALSE(form.record().urlsImages);
  EXPECT_TRUE(form.pictures().pickedImages());

  EXPECT_TRUE(test::runTask(form.save()));
  ASSERT_EQ(saved.size(), 1u);
  // One file from each try. Sending "a.png" again would make three.
  EXPECT_EQ(backend.uploads().size(), 2u);
  ASSERT_TRUE(saved[0].urlsImages);
  EXPECT_EQ(saved[0].urlsImages->size(), 2u);
  EXPECT_FALSE(form.pictures().pickedImages());
  // The grid shows the stored pictures now.
  EXPECT_TRUE(form.imagesGrid()->tileSource(0).startsWith("http"));

  // Saving again sends nothing more.
  EXPECT_TRUE(test::runTask(form.save()));
  EXPECT_EQ(backend.uploads().size(), 2u);
}

// An empty description or a picture of another type stops the save before
// anything is sent.
TEST_F(CatalogueScreensTest, FormRefusesAnEmptyDescriptionAndOtherFileTypes) {
  Observable<Catalogue> source{Catalogue{}};
  int saves = 0;
  CatalogueCardAdd form(source, [&saves](const Catalogue&) { ++saves; });
  form.show();
  // The image is acceptable and the pattern is not, so an upload count of zero also shows that the
  // good file was not sent ahead.
  picker->manyAnswers = {CatalogueCardAdd::Files{picture("a.png")},
                         CatalogueCardAdd::Files{picture("patron.pdf")}};
  form.pickImages();
  form.pickPatrons();
  // Stops at the empty description. The second save, with the description typed, gets past that
  // and stops at the PDF.
  EXPECT_FALSE(test::runTask(form.save()));
  EXPECT_EQ(form.field("catalogueLabel")->errorText(), QStringLiteral("Le nom du catalogue est requis"));
  type(form.field("catalogueLabel"), QStringLiteral("Chemise"));
  EXPECT_FALSE(test::runTask(form.save()));
  EXPECT_EQ(saves, 0);
  EXPECT_TRUE(backend.uploads().empty());
  EXPECT_TRUE(CustomToast::errorToastOpen());
}

// What the grids show: the first four of six picks, none of them once the
// entry holds pictures of its own; a cancelled pick clears the set.
TEST_F(CatalogueScreensTest, GridShowsStoredPicturesElseThePicks) {
  // Holds a pattern but no images, so one form shows both cases: picks in the images grid, the
  // stored picture in the patterns grid.
  Catalogue stored;
  stored.urlsImagesPatron =
      std::make_shared<std::vector<std::string>>(std::vector<std::string>{"http://127.0.0.1:1/p.png"});
  Observable<Catalogue> source{stored};
  // No save is made in this test, so the callback can be empty.
  CatalogueCardAdd form(source, {});
  CatalogueCardAdd::Files six;
  for (int i = 0; i < 6; ++i) six.push_back(picture("c" + std::to_string(i) + ".png"));
  picker->manyAnswers = {six, CatalogueCardAdd::Files{picture("new.png")}};
  form.pickImages();
  form.pickPatrons();
  // Tiles 0 to 3 show c0.png to c3.png; the last two picks have no tile.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(form.imagesGrid()->tileSource(i).endsWith(QString("c%1.png").arg(i)));
  }
  EXPECT_EQ(form.patronsGrid()->tileSource(0), QStringLiteral("http://127.0.0.1:1/p.png"));
  // The picked new.png is not added beside the stored picture either.
  EXPECT_EQ(form.patronsGrid()->tileSource(1), QString());
  // The two answers are used up, so this pick is the cancelled one.
  form.pickImages();  // cancelled
  EXPECT_FALSE(form.pictures().pickedImages());
  EXPECT_EQ(form.imagesGrid()->tileSource(0), QString());
  // Pictures picked are the user's input, until the code gives the form an
  // entry again (the fresh one after a save).
  EXPECT_TRUE(unsaved_input::heldIn(&form));
  source.set(Catalogue{});
  EXPECT_FALSE(unsaved_input::heldIn(&form));
}

// An entry that could not be stored shows the error and keeps the form open,
// the full-page form and the side form alike; the retry stores it without
// sending its pictures again.
TEST_F(CatalogueScreensTest, FailedStoreKeepsTheFormOpen) {
  resize({1000, 700});
  router->offAll("/catalogues");
  idle();
  auto* creations = open<GestionMesCreationScreen>("/mes-catalogues");
  ASSERT_NE(creations, nullptr);
  // The switch acts on stores alone: the picture is still uploaded, and the save fails after it.
  repository->failStores = true;
  CatalogueCardAdd* side = creations->sideForm();
  type(side->field("catalogueLabel"), QStringLiteral("Pagne tissé"));
  picker->manyAnswers = {CatalogueCardAdd::Files{picture("pagne.png")}};
  QTest::mouseClick(side->imagesGrid(), Qt::LeftButton);
  QTest::mouseClick(side->saveButton(), Qt::LeftButton);
  // The counter rises before the repository answers. The idle() at the end of waitFor lets the
  // form deal with the refusal before the checks.
  waitFor([this] { return repository->stores == 1; });
  EXPECT_EQ(router->currentRoute(), "/mes-catalogues");
  EXPECT_TRUE(CustomToast::errorToastOpen());
  EXPECT_EQ(side->field("catalogueLabel")->text(), QStringLiteral("Pagne tissé"));
  EXPECT_TRUE(storedEntries().empty());

  // Opened above the list page, which stays below with its filled side form until router->back().
  router->push("/mes-catalogues/create");
  idle();
  auto* page = router->currentScreen()->findChild<AddCatalogueScreen*>();
  ASSERT_NE(page, nullptr);
  type(page->form()->field("catalogueLabel"), QStringLiteral("Sac en raphia"));
  QTest::mouseClick(page->form()->saveButton(), Qt::LeftButton);
  waitFor([this] { return repository->stores == 2; });
  EXPECT_EQ(router->currentRoute(), "/mes-catalogues/create");
  EXPECT_EQ(page->form()->field("catalogueLabel")->text(), QStringLiteral("Sac en raphia"));
  router->back();
  idle();

  repository->failStores = false;
  // Looked up again because the route has changed twice since the first lookup.
  creations = router->currentScreen()->findChild<GestionMesCreationScreen*>();
  ASSERT_NE(creations, nullptr);
  QTest::mouseClick(creations->sideForm()->saveButton(), Qt::LeftButton);
  waitFor([this] { return router->currentRoute() == "/catalogues"; });
  EXPECT_EQ(router->currentRoute(), "/catalogues");
  // The one upload dates from the first, failed save: the form kept the address, so the retry had
  // only to store the entry.
  EXPECT_EQ(backend.uploads().size(), 1u);
  // "Sac en raphia" was refused and its page left, so it is not stored by this retry.
  ASSERT_EQ(storedEntries().size(), 1u);
  EXPECT_EQ(storedEntries()[0].label, "Pagne tissé");
}

// "Modifer" opens the form page on that entry; its save keeps the entry's
// id and creation date. "Supprimer" asks first.
TEST_F(CatalogueScreensTest, CardEditsAndDeletes) {
  const Catalogue original = storeEntry(5, kStructureId, "Robe", {"http://127.0.0.1:1/r.png"});
  storeEntry(6, kStructureId, "Jupe");
  resize({1000, 700});
  router->offAll("/catalogues");
  idle();
  auto* creations = open<GestionMesCreationScreen>("/mes-catalogues");
  ASSERT_NE(creations, nullptr);
  ASSERT_EQ(creations->model()->rowCount(), 2);
  // The click goes to the list's viewport, which receives the mouse events for the painted cards.
  QTest::mouseClick(creations->list()->viewport(), Qt::LeftButton, {},
                    actionOf(creations, 5, "edit").center());
  idle();
  ASSERT_EQ(router->currentRoute(), "/mes-catalogues/create");
  auto* page = router->currentScreen()->findChild<AddCatalogueScreen*>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->form()->field("catalogueLabel")->text(), QStringLiteral("Robe"));
  type(page->form()->field("catalogueLabel"), QStringLiteral("Robe longue"));
  QTest::mouseClick(page->form()->saveButton(), Qt::LeftButton);
  // The form page was opened above /mes-catalogues, so its save returns there; the side form's
  // save leaves that page as well.
  waitFor([this] { return router->currentRoute() == "/mes-catalogues"; });
  EXPECT_EQ(router->currentRoute(), "/mes-catalogues");
  const auto saved = db->collection<Catalogue>().get(5);
  EXPECT_EQ(saved->label, "Robe longue");
  EXPECT_EQ(saved->createAt, original.createAt);
  // No picture was picked, and the entry's existing one is kept.
  EXPECT_EQ(saved->urlsImages->size(), 1u);
  // Still two entries: the edit replaced entry 5 and did not add another.
  EXPECT_EQ(storedEntries().size(), 2u);

  creations = router->currentScreen()->findChild<GestionMesCreationScreen*>();
  ASSERT_NE(creations, nullptr);
  QTest::mouseClick(creations->list()->viewport(), Qt::LeftButton, {},
                    actionOf(creations, 6, "delete").center());
  // The click on "delete" has so far only opened this question; the entry is marked deleted after
  // "continue".
  auto* popover = window->findChild<Popover*>();
  ASSERT_NE(popover, nullptr);
  QTest::mouseClick(popover->findChild<XButton*>(QStringLiteral("continue")), Qt::LeftButton);
  idle();
  // The record remains in the collection with a deletion date, while its row leaves the list.
  EXPECT_TRUE(db->collection<Catalogue>().get(6)->deleteAt);
  EXPECT_EQ(creations->model()->rowCount(), 1);
}

// A COMPTABLE sees both lists and the actions, but the forms show the
// no-permission view.
TEST_F(CatalogueScreensTest, AccountantSeesTheListsButNotTheForm) {
  // Signed in before any page is opened, so the forms are built for this role.
  signIn(UserRole::COMPTABLE);
  storeEntry(1, kStructureId, "Robe");
  resize({1000, 700});
  router->offAll("/catalogues");
  idle();
  auto* creations = open<GestionMesCreationScreen>("/mes-catalogues");
  ASSERT_NE(creations, nullptr);
  EXPECT_EQ(creations->model()->rowCount(), 1);
  // The card's actions are offered although this role cannot use the form they lead to.
  EXPECT_FALSE(actionOf(creations, 1, "delete").isEmpty());
  EXPECT_TRUE(creations->sideForm()->showsBrokenLink());
  auto* page = open<AddCatalogueScreen>("/mes-catalogues/create");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->form()->showsBrokenLink());
}

// The phone layout has no side form, so the form is reached by the plus button and its own page.
TEST_F(CatalogueScreensTest, PhonePlusOpensAnEmptyForm) {
  storeEntry(1, kStructureId, "Robe");
  // Set before the page is opened, since the layout is chosen for the platform; the former kind
  // returns at the end of the test.
  ScopedPlatformKind phone(PlatformKind::phone);
  resize({390, 800});
  router->offAll("/mes-catalogues");
  idle();
  auto* creations = router->currentScreen()->findChild<GestionMesCreationScreen*>();
  ASSERT_NE(creations, nullptr);
  EXPECT_EQ(creations->sideForm(), nullptr);
  // Leaves an entry in the shared edit state, as an abandoned edit would. Without a reset by the
  // plus button, the form would open with "Reste" in it.
  pageController()->catalogueEdit.update([](Catalogue& c) { c.label = "Reste"; });
  ASSERT_NE(creations->addButton(), nullptr);
  QTest::mouseClick(creations->addButton(), Qt::LeftButton);
  idle();
  ASSERT_EQ(router->currentRoute(), "/mes-catalogues/create");
  auto* page = router->currentScreen()->findChild<AddCatalogueScreen*>();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->form()->field("catalogueLabel")->text().isEmpty());
}

// Takes the same three pages on desktop and phone, and checks on each that no control is cut off.
TEST_F(CatalogueScreensTest, Screenshots) {
  const std::vector<std::string> pictures = {
      "http://127.0.0.1:1/a.png", "http://127.0.0.1:1/b.png", "http://127.0.0.1:1/c.png",
      "http://127.0.0.1:1/d.png", "http://127.0.0.1:1/e.png"};
  // Many pictures, a pattern and a long label here, two pictures on entry 2 and none on entry 3,
  // so the cards are seen full, partly filled and bare.
  storeEntry(1, kOtherStructure, "Boubou brodé à la main, fil doré", pictures,
             {"http://127.0.0.1:1/p.png"});
  storeEntry(2, kStructureId, "Robe de soirée en wax, coupe sirène", {pictures[0], pictures[1]});
  storeEntry(3, kStructureId, "Chemise homme en lin");

  for (const bool phone : {false, true}) {
    ScopedPlatformKind kind(phone ? PlatformKind::phone : PlatformKind::desktop);
    const QString suffix = phone ? QStringLiteral("phone") : QStringLiteral("desktop");
    resize(phone ? QSize(390, 800) : QSize(851, 650));
    // Clears the page stack, so the second round builds its pages for the phone and does not reuse
    // the desktop ones.
    router->offAll("/catalogues");
    idle();
    shoot("catalogue_public-" + suffix);
    auto* catalogue = router->currentScreen()->findChild<GestionCatalogueScreen*>();
    ASSERT_NE(catalogue, nullptr);
    // The cut controls are joined into one text and compared with an empty one, so a failure lists
    // them.
    EXPECT_EQ(test::joined(test::cutControls(catalogue)), "");

    auto* creations = open<GestionMesCreationScreen>("/mes-catalogues");
    ASSERT_NE(creations, nullptr);
    shoot("catalogue_creations-" + suffix);
    // The side form scrolls within its panel.
    const QWidget* side = creations->sideForm();
    // On the phone side is null and nothing is exempt from the check.
    const auto inSide = [side](const QWidget* w) { return side && side->isAncestorOf(w); };
    EXPECT_EQ(test::joined(test::cutControls(creations, inSide)), "");

    picker->manyAnswers = {CatalogueCardAdd::Files{picture("face.png"),
                                                   picture("dos.png", QColor(0x00, 0x96, 0x88)),
                                                   picture("cote.png", QColor(0xFF, 0x98, 0x00))}};
    // Runs the card's action by name instead of a click, so entry 3's card need not be in view.
    // That entry has no pictures, so the form's grid shows the three picks.
    creations->trigger(QStringLiteral("edit"), creations->model()->rowOfId(3));
    idle();
    auto* page = router->currentScreen()->findChild<AddCatalogueScreen*>();
    ASSERT_NE(page, nullptr);
    page->form()->pickImages();
    shoot("catalogue_form-" + suffix);
    if (!phone) {
      // The form is taller than the page at the smallest window: it scrolls,
      // and shows whole at a taller one.
      resize({851, 760});
      shoot("catalogue_form-desktop-760");
    }
    // On the desktop this checks the taller window set just above; the next round sets its own
    // size.
    EXPECT_EQ(test::joined(test::cutControls(page)), "");
  }
}

}  // namespace
}  // namespace zelvora
