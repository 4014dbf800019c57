/*
 * Drives the catalogue controller and the picture uploader without any screen, against the
 * fixture's database, router and scripted upload server. Entries are written straight into the
 * Catalogue collection, the controller reads them through onReady or follows later writes, and the
 * tests compare the ids its lists then hold. Each list has a full form and a Display form, the
 * second being what the current search leaves. The picture tests build their own CataloguePictures
 * and count what reached the server, since a save may be retried and must not send a file twice.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/clock.h"
#include "presentation/core/router.h"
#include "presentation/gestion_catalogues/controllers/catalogue_controller.h"
#include "presentation/gestion_catalogues/controllers/catalogue_pictures.h"
#include "presentation/main/menu_fixture.h"
#include "support/run_task.h"

namespace zelvora {
namespace {

class CatalogueControllerTest : public test::MenuFixture {
 protected:
  // The base fixture comes first because it provides the state used here. The session structure is
  // what a new creation's snapshot is later compared with.
  void SetUp() override {
    MenuFixture::SetUp();
    state->updateSessionStructureInfo(Structure{.id = kStructureId,
                                                .email = "atelier@example.org",
                                                .name = "Atelier Soleil",
                                                .adresse = "Rue 12, Akwa, Douala"});
    controller = std::make_shared<CatalogueController>(std::make_shared<CatalogueServices>());
  }

  // Undone in the reverse order of SetUp: the controller goes while the fixture's services still
  // exist.
  void TearDown() override {
    controller.reset();
    MenuFixture::TearDown();
  }

  // Writes past the controller, as a sync would. The owner's name is built from the id, so a
  // stored snapshot ("Structure 10") can be told from the session's "Atelier Soleil".
  Catalogue storeEntry(std::int64_t id, std::int64_t structureId, std::string label,
                       bool isPublic = true) {
    Catalogue c;
    c.id = id;
    c.structureId = structureId;
    c.isPublic = isPublic;
    c.label = std::move(label);
    c.structure = std::make_shared<StructureEmbedded>(
        StructureEmbedded{.id = structureId, .name = "Structure " + std::to_string(structureId)});
    // The id is added as milliseconds, so a higher id is a newer entry: ids 1, 2 and 3 come out of
    // a newest-first list as 3, 2, 1.
    c.createAt = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000 + id);
    c.updateAt = c.createAt;
    db->collection<Catalogue>().put(c);
    return c;
  }

  static std::vector<std::int64_t> ids(const ObservableList<Catalogue>& list) {
    std::vector<std::int64_t> out;
    for (const Catalogue& c : list) out.push_back(c.id.value_or(0));
    return out;
  }

  // The same few bytes go into the file whatever its name. That is enough for uploads, which need
  // a readable file with a given extension but no real image.
  std::filesystem::path picture(const std::string& name) {
    const auto path = dir.path() / name;
    QFile f(QString::fromStdString(path.string()));
    f.open(QIODevice::WriteOnly);
    f.write("\x89PNG-bytes");
    return path;
  }

  std::shared_ptr<CatalogueController> controller;
};

// Entry 2 belongs to structure 11 and is public, so it joins the catalogue alone; entry 3 is
// private and another's, so it is in neither list. Entry 1 is in both.
TEST_F(CatalogueControllerTest, ListsOwnCreationsAndEveryPublicEntry) {
  storeEntry(1, kStructureId, "Robe wax");
  storeEntry(2, 11, "Boubou brodé");
  storeEntry(3, 11, "Privé", false);
  Catalogue gone = storeEntry(4, kStructureId, "Ancienne");
  // Deletion is a mark on a record that stays in the collection, so the lists have to filter it
  // out themselves.
  gone.deleteAt = gone.createAt;
  db->collection<Catalogue>().put(gone);
  test::runTask(controller->onReady());
  EXPECT_EQ(ids(controller->listMesCreationDisplay), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(ids(controller->listCatalogueDisplay), (std::vector<std::int64_t>{2, 1}));
}

// Case is ignored both ways: "wax" finds "Robe WAX longue" and "WAX" finds "Jupe wax".
TEST_F(CatalogueControllerTest, SearchLooksAtTheDescriptionOnly) {
  storeEntry(1, kStructureId, "Robe WAX longue");
  storeEntry(2, kStructureId, "Chemise");
  storeEntry(3, 11, "Jupe wax");
  test::runTask(controller->onReady());
  controller->searchMesCreation("wax");
  EXPECT_EQ(ids(controller->listMesCreationDisplay), (std::vector<std::int64_t>{1}));
  controller->searchCatalogue("WAX");
  EXPECT_EQ(ids(controller->listCatalogueDisplay), (std::vector<std::int64_t>{3, 1}));
  // The owner's name is not searched.
  controller->searchCatalogue("Structure");
  EXPECT_TRUE(controller->listCatalogueDisplay.empty());
  // An empty search lifts the filter and brings back the whole list, still newest first.
  controller->searchCatalogue("");
  EXPECT_EQ(ids(controller->listCatalogueDisplay), (std::vector<std::int64_t>{3, 2, 1}));
}

// The typed entry says private and structure 99 on purpose: both must be overruled by the save,
// which takes the owner from the session.
TEST_F(CatalogueControllerTest, NewCreationIsPublicWithTheStructuresSnapshot) {
  // The list page lies under the form page, so leaving the form after the save lands on it.
  router->offAll("/mes-catalogues");
  router->push("/mes-catalogues/create");
  idle();
  Catalogue typed;
  typed.label = "Robe de mariée";
  typed.isPublic = false;
  typed.structureId = 99;
  EXPECT_TRUE(test::runTask(controller->addNewCatalogue(typed)));
  ASSERT_EQ(controller->listMesCreation.size(), 1u);
  const Catalogue& saved = controller->listMesCreation[0];
  EXPECT_EQ(saved.isPublic, true);
  EXPECT_EQ(saved.structureId, kStructureId);
  ASSERT_TRUE(saved.structure);
  EXPECT_EQ(saved.structure->id, kStructureId);
  EXPECT_EQ(saved.structure->name, "Atelier Soleil");
  EXPECT_EQ(saved.structure->email, "atelier@example.org");
  // The new entry is in both lists although onReady was not called.
  EXPECT_EQ(ids(controller->listCatalogue), ids(controller->listMesCreation));
  // Stored: the form page is left.
  EXPECT_EQ(router->currentRoute(), "/mes-catalogues");
}

TEST_F(CatalogueControllerTest, EditKeepsCreationDateOwnerAndVisibility) {
  // Stored as private, because a save that applied the rule for new creations would turn it
  // public.
  const Catalogue original = storeEntry(5, kStructureId, "Robe", false);
  test::runTask(controller->onReady());
  // The save runs at a time far later than the stored creation date, so a date stamped anew would
  // not equal the original.
  ScopedClock clock(DateTime::fromMillisecondsSinceEpoch(1'800'000'000'000));
  Catalogue edited = controller->listMesCreation[0];
  edited.label = "Robe longue";
  EXPECT_TRUE(test::runTask(controller->saveCatalogue(edited)));
  const auto saved = db->collection<Catalogue>().get(5);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->label, "Robe longue");
  EXPECT_EQ(saved->createAt, original.createAt);
  EXPECT_EQ(saved->isPublic, false);
  ASSERT_TRUE(saved->structure);
  // The snapshot stored with the entry is kept; it is not replaced by the session's "Atelier
  // Soleil".
  EXPECT_EQ(saved->structure->name, "Structure 10");
  EXPECT_EQ(db->collection<Catalogue>().getAll().size(), 1u);
}

// Entries stored after the lists were read (another device's, through a
// pull) join them, and a search in force stays applied.
TEST_F(CatalogueControllerTest, TheListsFollowTheStore) {
  storeEntry(1, kStructureId, "Robe");
  test::runTask(controller->onReady());
  // Set before the other entries arrive. "Robe" does not match, so the displayed list is empty
  // until "Jupe" is stored.
  controller->searchMesCreation(QStringLiteral("jupe"));
  storeEntry(2, kStructureId, "Jupe");
  storeEntry(3, kStructureId + 1, "Pagne", true);
  // Private, so it joins the own creations but not the catalogue; "Jupon" does not contain "jupe",
  // so the search keeps it out of the displayed list.
  storeEntry(4, kStructureId, "Jupon", false);
  idle();
  EXPECT_EQ(ids(controller->listMesCreation), (std::vector<std::int64_t>{4, 2, 1}));
  EXPECT_EQ(ids(controller->listMesCreationDisplay), (std::vector<std::int64_t>{2}));
  EXPECT_EQ(ids(controller->listCatalogue), (std::vector<std::int64_t>{3, 2, 1}));
}

TEST_F(CatalogueControllerTest, DeletionReloadsBothLists) {
  storeEntry(1, kStructureId, "Robe");
  storeEntry(2, kStructureId, "Jupe");
  test::runTask(controller->onReady());
  const bool before = controller->refreshFlag.value();
  // Newest first, index 1 is entry 1.
  test::runTask(controller->deletedCatalogue(controller->listMesCreation[1]));
  EXPECT_EQ(ids(controller->listMesCreation), (std::vector<std::int64_t>{2}));
  EXPECT_EQ(ids(controller->listCatalogue), (std::vector<std::int64_t>{2}));
  // The flag is a bool compared with its earlier value, so the deletion must leave it flipped; two
  // flips would look like none.
  EXPECT_NE(controller->refreshFlag.value(), before);
  EXPECT_TRUE(db->collection<Catalogue>().get(1)->deleteAt);
}

// Every picked file is sent once, its address after those the entry held;
// the picks are gone after the save.
TEST_F(CatalogueControllerTest, PicturesAreSentOncePerSave) {
  CataloguePictures pictures(client.get());
  CataloguePictures::Files six;
  // The upper-case extension is deliberate: the type check must accept it like "jpg".
  for (int i = 0; i < 6; ++i) six.push_back(picture("creation" + std::to_string(i) + ".JPG"));
  pictures.pickImages(six);
  pictures.pickPatrons(CataloguePictures::Files{picture("patron.png")});
  Catalogue entry;
  entry.urlsImages = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"stored"});
  // A second pointer to the same vector. It still counts one address after the upload, which shows
  // that uploadInto built a new list instead of appending to this one.
  const auto shared = entry.urlsImages;

  EXPECT_TRUE(test::runTask(pictures.uploadInto(entry)));
  // Six images and one pattern.
  ASSERT_EQ(backend.uploads().size(), 7u);
  for (const auto& upload : backend.uploads()) {
    EXPECT_TRUE(upload.path.ends_with("/catalogue/")) << upload.path;
  }
  ASSERT_EQ(entry.urlsImages->size(), 7u);
  EXPECT_EQ((*entry.urlsImages)[0], "stored");
  ASSERT_EQ(entry.urlsImagesPatron->size(), 1u);
  // The list the entry held (and may share with a shown list) is left alone.
  EXPECT_EQ(shared->size(), 1u);
  EXPECT_FALSE(pictures.pickedImages());
  EXPECT_FALSE(pictures.pickedPatrons());

  // A second save sends nothing more.
  EXPECT_TRUE(test::runTask(pictures.uploadInto(entry)));
  EXPECT_EQ(backend.uploads().size(), 7u);
  EXPECT_EQ(entry.urlsImages->size(), 7u);
}

// A failed upload leaves the entry as it was; the retry sends only what was
// not sent.
TEST_F(CatalogueControllerTest, RetryAfterAFailedUploadSendsTheRestOnly) {
  CataloguePictures pictures(client.get());
  pictures.pickImages(CataloguePictures::Files{picture("a.png"), picture("b.png"), picture("c.png")});
  // The first file gets a normal answer and the second a 500, so "a.png" is sent, "b.png" is
  // refused and "c.png" is not sent.
  test::Answer first;
  first.mode = test::Answer::Mode::kProtocol;
  backend.script("/api/file/upload/image", first.once());
  backend.script("/api/file/upload/image", test::Answer::json(500, {{"message", "plein"}}).once());
  Catalogue entry;
  EXPECT_FALSE(test::runTask(pictures.uploadInto(entry)));
  EXPECT_FALSE(entry.urlsImages);
  EXPECT_EQ(backend.uploads().size(), 1u);
  ASSERT_TRUE(pictures.pickedImages());

  EXPECT_TRUE(test::runTask(pictures.uploadInto(entry)));
  // One from the first try plus "b.png" and "c.png". The entry still gets three addresses, so the
  // first file's address was remembered between the tries.
  EXPECT_EQ(backend.uploads().size(), 3u);
  ASSERT_TRUE(entry.urlsImages);
  EXPECT_EQ(entry.urlsImages->size(), 3u);
}

TEST_F(CatalogueControllerTest, PicturesOfOtherTypesStopTheSaveBeforeSending) {
  CataloguePictures pictures(client.get());
  pictures.pickImages(CataloguePictures::Files{picture("a.png")});
  // The good "a.png" is in the other set, so both sets have to be checked before the first file is
  // sent.
  pictures.pickPatrons(CataloguePictures::Files{picture("patron.pdf"), picture("b.webp")});
  Catalogue entry;
  EXPECT_FALSE(test::runTask(pictures.uploadInto(entry)));
  EXPECT_TRUE(backend.uploads().empty());
  EXPECT_FALSE(entry.urlsImages);
  EXPECT_FALSE(entry.urlsImagesPatron);
}

TEST_F(CatalogueControllerTest, CancelledPickClearsThePreviousOne) {
  CataloguePictures pictures(client.get());
  pictures.pickImages(CataloguePictures::Files{picture("a.png")});
  pictures.pickImages(std::nullopt);
  Catalogue entry;
  // Nothing picked counts as success, so an entry without pictures can be saved.
  EXPECT_TRUE(test::runTask(pictures.uploadInto(entry)));
  EXPECT_TRUE(backend.uploads().empty());
  EXPECT_FALSE(entry.urlsImages);
  // The extension is what follows the last dot of the file name, its case kept; a dot in a folder
  // name does not count.
  EXPECT_EQ(CataloguePictures::extensionOf("/tmp/x.tar.JPEG"), "JPEG");
  EXPECT_EQ(CataloguePictures::extensionOf("/tmp.d/noext"), "");
}

}  // namespace
}  // namespace zelvora
