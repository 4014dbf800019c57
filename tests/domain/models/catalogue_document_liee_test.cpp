/*
 * Checks how catalogue entries and linked documents are read from JSON, written back and copied,
 * each in a plain and an embedded form. The two forms write the same keys in the same order, which
 * lets the JSON of one be read as the other. Picture lists are held through shared pointers, so
 * the tests care about which list object a record holds as well as its contents. Values of the
 * wrong kind must raise RecordReadError and not be replaced by a default.
 */
#include <gtest/gtest.h>

#include "domain/models/embedded/catalogue_embedded.h"
#include "domain/models/embedded/document_liee_embedded.h"
#include "support/tz.h"
#include "support/json_keys.h"

namespace zelvora {
namespace {

using test::keysOf;

// Makes a new list on each call, so two calls with equal texts still give different list objects.
record::TextList texts(std::vector<std::string> v) {
  return std::make_shared<std::vector<std::string>>(std::move(v));
}

TEST(CatalogueTest, PictureListsAndEmptyEntries) {
  const Catalogue fromEmpty = *record::fromJson<Catalogue>(Json::object());
  EXPECT_FALSE(fromEmpty.id || fromEmpty.label || fromEmpty.isPublic || fromEmpty.structure);
  // A missing list key reads as an empty list, not as a null pointer.
  ASSERT_TRUE(fromEmpty.urlsImages && fromEmpty.urlsImagesPatron);
  EXPECT_TRUE(fromEmpty.urlsImages->empty() && fromEmpty.urlsImagesPatron->empty());
  // Two separate objects are needed: with one shared empty list, adding a picture would add it to
  // the patterns too.
  EXPECT_NE(fromEmpty.urlsImages, fromEmpty.urlsImagesPatron);
  const Json written = record::toJson(fromEmpty);
  EXPECT_EQ(written["urlsImages"], Json::array());
  EXPECT_EQ(written["urlsImagesPatron"], Json::array());

  // A record built in code has null list pointers and writes null, whereas one read from an empty
  // object writes empty arrays.
  const Json blank = record::toJson(Catalogue{});
  EXPECT_TRUE(blank["urlsImages"].is_null());
  EXPECT_TRUE(blank["urlsImagesPatron"].is_null());
  const std::vector<std::string> keys{"id",         "apiObjetId",       "structureId", "isPublic",
                                      "structure",  "label",            "urlsImages",
                                      "urlsImagesPatron", "createAt",   "updateAt",    "deleteAt"};
  // The vectors are compared in order, so moving a key in the written JSON fails here as a renamed
  // key would.
  EXPECT_EQ(keysOf(blank), keys);
  EXPECT_EQ(keysOf(record::toJson(CatalogueEmbedded{})), keys);

  // List elements that are not texts are turned into text, so the number 12 becomes "12" and a
  // null becomes the word "null". The list as a whole is stricter: a bare string or an object in
  // its place is refused.
  const Json j = {{"urlsImages", Json::array({12, nullptr, "https://img/a.png"})},
                  {"urlsImagesPatron", nullptr}};
  const CatalogueEmbedded e = *record::fromJson<CatalogueEmbedded>(j);
  EXPECT_EQ(*e.urlsImages, (std::vector<std::string>{"12", "null", "https://img/a.png"}));
  EXPECT_TRUE(e.urlsImagesPatron->empty());

  // Each read holds lists of its own.
  EXPECT_FALSE(*record::fromJson<Catalogue>(j) == *record::fromJson<Catalogue>(j));
  // Equality looks at the list pointers, not the texts: two reads of the same JSON differ, while a
  // record equals itself.
  const Catalogue one = *record::fromJson<Catalogue>(j);
  EXPECT_TRUE(one == one);
}

TEST(CatalogueTest, UnreadableEntries) {
  // The fault sits two levels down, a null inside a list of the structure, and must still make the
  // whole entry unreadable.
  const Json badStructure = {{"itemsUnites", Json::array({nullptr})}};
  const struct {
    const char* key;
    Json value;
  } cases[] = {
      {"isPublic", "true"},
      {"createAt", true},
      {"structure", "Atelier"},
      {"structure", Json::array()},
      {"structure", badStructure},
      {"urlsImages", "https://img/a.png"},
      {"urlsImagesPatron", Json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    // The JSON library turns a list of pairs that start with a string into an object. The id is
    // valid, so the key of the case is what causes the throw.
    const Json j = {{"id", 1}, {c.key, c.value}};
    EXPECT_THROW(record::fromJson<Catalogue>(j), record::RecordReadError);
    EXPECT_THROW(record::fromJson<CatalogueEmbedded>(j), record::RecordReadError);
  }
}

TEST(CatalogueTest, StructureCopyTravelsWithTheEntry) {
  // Fixes the local time zone for the test, so that the result does not depend on the machine's
  // setting.
  test::ScopedTz tz("Africa/Douala");
  Structure s;
  s.id = 7;
  s.name = "Atelier Ndiaye";
  s.itemsUnites = std::make_shared<std::vector<std::shared_ptr<ModelCategoryEmbedded>>>(
      std::vector<std::shared_ptr<ModelCategoryEmbedded>>{std::make_shared<ModelCategoryEmbedded>(
          ModelCategoryEmbedded{.id = 41, .structureId = 7, .titre = "cm",
                                .categoryType = CategoryType::UNITE})});
  Catalogue c;
  c.id = 3;
  // The full structure becomes its embedded form by way of a map, which works because both use the
  // same key names. The unit with id 41 travels along in itemsUnites.
  c.structure =
      std::make_shared<StructureEmbedded>(record::fromMap<StructureEmbedded>(record::toMap(s)));
  c.urlsImages = texts({"https://img/a.png"});
  c.createAt = DateTime::utc(2024, 3, 5, 9, 7);

  const Json j = record::toJson(c);
  EXPECT_EQ(j["structure"]["name"], "Atelier Ndiaye");
  // A quote keeps the entry as it came: its own JSON reads back as an embedded copy.
  const CatalogueEmbedded kept = *record::fromJson<CatalogueEmbedded>(j);
  ASSERT_TRUE(kept.structure);
  EXPECT_EQ(kept.structure->id, 7);
  EXPECT_EQ((*kept.structure->itemsUnites)[0]->titre, "cm");
  // Both pointers are dereferenced to compare the texts, since reading made a new list.
  EXPECT_EQ(*kept.urlsImages, *c.urlsImages);
  // Compares the instant, which is what has to survive being written as text and read back.
  EXPECT_TRUE(kept.createAt->isAtSameMomentAs(*c.createAt));
}

TEST(CatalogueTest, CopyWithMakesAPublicEntry) {
  Catalogue source;
  source.id = 3;
  source.apiObjetId = "acc";
  source.structureId = 7;
  source.isPublic = false;
  source.label = "Robe de soiree";
  source.urlsImages = texts({"a"});
  source.urlsImagesPatron = texts({"p"});
  source.createAt = DateTime::utc(2024, 1, 1);
  source.updateAt = DateTime::utc(2024, 1, 2);
  source.structure = std::make_shared<StructureEmbedded>(StructureEmbedded{.id = 7});

  const DateTime now = DateTime::local(2025, 2, 3, 4, 5);
  const auto current = std::make_shared<StructureEmbedded>(StructureEmbedded{.id = 8});
  // Without the optional structure id, the copy takes a new creation time and structure, is made
  // public, and keeps the rest of the source.
  const Catalogue saved = copyWith(source, now, current);
  EXPECT_EQ(saved.isPublic, true);
  EXPECT_EQ(saved.structureId, 7);  // not given: the source's
  EXPECT_EQ(saved.createAt, now);
  EXPECT_EQ(saved.structure, current);
  // The pointers are equal, so a change to a list made through one record shows in the other.
  EXPECT_EQ(saved.urlsImages, source.urlsImages);  // shared lists
  EXPECT_EQ(saved.urlsImagesPatron, source.urlsImagesPatron);
  EXPECT_EQ(saved.id, 3);
  EXPECT_EQ(saved.label, source.label);
  EXPECT_EQ(saved.updateAt, source.updateAt);
  EXPECT_EQ(source.isPublic, false);

  EXPECT_EQ(copyWith(source, now, current, 8).structureId, 8);
  // The creation time and the structure copy replace the source's even when empty.
  const Catalogue bare = copyWith(source, std::nullopt, nullptr);
  EXPECT_FALSE(bare.createAt);
  EXPECT_FALSE(bare.structure);
  EXPECT_EQ(bare.isPublic, true);
}

TEST(DocumentLieeTest, TwinsWriteOneJsonAndStayDistinct) {
  test::ScopedTz tz("UTC");
  const DocumentLiee d{.id = 4, .structureId = 7, .title = "Tissu du client",
                       .urlLink = "https://img/t.png", .createAt = DateTime::utc(2024, 3, 5)};
  const DocumentLieeEmbedded e{.id = 4, .structureId = 7, .title = "Tissu du client",
                               .urlLink = "https://img/t.png",
                               .createAt = DateTime::utc(2024, 3, 5)};
  EXPECT_EQ(record::toJson(d), record::toJson(e));
  EXPECT_EQ(keysOf(record::toJson(d)),
            (std::vector<std::string>{"id", "apiObjetId", "structureId", "title", "urlLink",
                                      "deleteAt", "createAt", "updateAt"}));
  // The hash does not include the type name, so equal contents hash alike in both forms.
  EXPECT_EQ(record::hashCode(d), record::hashCode(e));
  EXPECT_EQ(record::toString(e),
            "DocumentLieeEmbedded{ id: 4, apiObjetId: null, structureId: 7, "
            "title: Tissu du client, urlLink: https://img/t.png, deleteAt: null, "
            "createAt: 2024-03-05 00:00:00.000Z, updateAt: null,}");
  // rfind with position 0 can match only at the start, so this is a prefix test: the texts of the
  // two forms begin with different type names.
  EXPECT_EQ(record::toString(d).rfind("DocumentLiee{ id: 4,", 0), 0u);
  EXPECT_THROW(record::fromJson<DocumentLiee>(Json{{"urlLink", 5}}), record::RecordReadError);
}

}  // namespace
}  // namespace zelvora
