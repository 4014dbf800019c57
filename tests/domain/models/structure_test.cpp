/*
 * Checks Structure and its twin StructureEmbedded: their keys, their four model lists, copying,
 * and the text form. JSON from the backend carries category model ids as texts, while toJson
 * writes integers, and both must read into the same models. Structure turns into StructureEmbedded
 * through the map form, which matches values by key, so the two types have to keep the same keys.
 * The lists are held by shared pointer and compared by identity, so the tests check pointers where
 * a list is shared and elements where JSON has rebuilt it.
 */
#include <gtest/gtest.h>

#include "domain/models/embedded/structure_embedded.h"
#include "support/tz.h"
#include "support/json_keys.h"

namespace zelvora {
namespace {

using test::keysOf;

// A category model as the backend sends it inside a structure: ids as texts.
Json unitModel() {
  return Json{{"id", "41"},       {"apiObjetId", "acc"},    {"structureId", "7"},
              {"titre", "kg"},    {"description", "Kilo"},  {"qteItem", 0},
              {"maxItem", 10},    {"categoryType", "UNITE"}};
}

// Covers three states of a list: modelMesures and itemsUnites are filled, categoryProduits is
// empty, and categoryServices is left null. Each call builds new lists, so two results are never
// equal; tests that compare keep one result in a variable.
Structure sampleStructure() {
  Structure s;
  s.id = 7;
  s.apiObjetId = "acc";
  s.name = "Atelier Ndiaye";
  s.tva = 19.25;
  s.abonnementId = 3;
  s.modelMesures = std::make_shared<std::vector<std::shared_ptr<ModelMesureEmbedded>>>(
      std::vector<std::shared_ptr<ModelMesureEmbedded>>{std::make_shared<ModelMesureEmbedded>(
          ModelMesureEmbedded{.id = 1, .titre = "Tour de taille", .valeurMax = 120.0,
                              .clientSexe = ClientSexe::FEMME})});
  s.categoryProduits = std::make_shared<std::vector<std::shared_ptr<ModelCategoryEmbedded>>>();
  s.itemsUnites = std::make_shared<std::vector<std::shared_ptr<ModelCategoryEmbedded>>>(
      std::vector<std::shared_ptr<ModelCategoryEmbedded>>{std::make_shared<ModelCategoryEmbedded>(
          ModelCategoryEmbedded{.id = 41, .structureId = 7, .titre = "kg",
                                .categoryType = CategoryType::UNITE})});
  s.updateAt = DateTime::utc(2024, 3, 5, 9, 7);
  return s;
}

TEST(StructureTest, KeysOfBothTwins) {
  const std::vector<std::string> keys{
      "id", "apiObjetId", "email", "name", "slogan", "urlMediaLogo", "margeProduit", "tva",
      "remise", "collaborateurCount", "alertStock", "abonnementId", "factureBottomText",
      "modelFacture", "signatureDeLaDirectionPath", "structureNUI", "structureNC", "boitePostal",
      "societeType", "modelMesures", "categoryProduits", "categoryServices", "itemsUnites",
      "currencyName", "currencyCode", "currencyFlag", "adresse", "latitude", "longitude",
      "deleteAt", "createAt", "updateAt"};
  // A default record is enough to see the keys, since empty fields are written as null. The order
  // is part of the check, and a key added to one twin alone fails it.
  EXPECT_EQ(keysOf(record::toJson(Structure{})), keys);
  EXPECT_EQ(keysOf(record::toJson(StructureEmbedded{})), keys);
  EXPECT_EQ(record::toMap(Structure{}).size(), 32u);
}

TEST(StructureTest, ListReading) {
  struct Case {
    const char* key;
    Json value;
    std::optional<std::size_t> size;  // nullopt: the structure is unreadable
  };
  // The lists differ in how they treat a null element: modelMesures turns it into an empty model,
  // while the three category lists make the structure unreadable. One bad element is enough, as in
  // categoryProduits, where a valid model stands before the null. A null in place of a whole list
  // gives size 0.
  const Case cases[] = {
      {"modelMesures", nullptr, 0},
      {"modelMesures", Json::array(), 0},
      {"modelMesures", Json::array({nullptr}), 1},  // a model with every field empty
      {"modelMesures", Json::array({Json{{"valeurMax", 200.0}}}), 1},
      {"modelMesures", Json::array({Json{{"clientSexe", "mixte"}}}), std::nullopt},
      {"itemsUnites", nullptr, 0},
      {"itemsUnites", Json::array(), 0},
      {"itemsUnites", Json::array({nullptr}), std::nullopt},
      {"categoryProduits", Json::array({unitModel(), nullptr}), std::nullopt},
      {"categoryServices", Json::array({nullptr}), std::nullopt},
      {"categoryServices", Json::array({"41"}), std::nullopt},
      {"itemsUnites", Json::array({unitModel()}), 1},
      {"itemsUnites", Json::object(), std::nullopt},
  };
  // Any key not named here falls through to itemsUnites, so a case for another list needs its own
  // line or it would measure the wrong one.
  auto sizeOf = [](const Structure& s, std::string_view key) {
    if (key == "modelMesures") return s.modelMesures->size();
    if (key == "categoryProduits") return s.categoryProduits->size();
    if (key == "categoryServices") return s.categoryServices->size();
    return s.itemsUnites->size();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    // A braced list of pairs that each start with a string becomes a JSON object, not an array.
    Json j = {{"id", 7}, {c.key, c.value}};
    // Both twins must refuse the same input. The continue keeps an empty size from being
    // dereferenced below.
    if (!c.size) {
      EXPECT_THROW(record::fromJson<Structure>(j), record::RecordReadError);
      EXPECT_THROW(record::fromJson<StructureEmbedded>(j), record::RecordReadError);
      continue;
    }
    std::vector<Json> forms{j};
    if (c.value.is_null()) forms.push_back(Json{{"id", 7}});  // a missing key reads as null
    for (const Json& form : forms) {
      const Structure s = *record::fromJson<Structure>(form);
      // After a read none of the four pointers may be null, whichever key the case sets. sizeOf
      // dereferences them unchecked, so this has to stop the test first.
      ASSERT_TRUE(s.modelMesures && s.categoryProduits && s.categoryServices && s.itemsUnites);
      EXPECT_EQ(sizeOf(s, c.key), *c.size);
    }
  }

  Json j = {{"modelMesures", Json::array({nullptr})}};
  const Structure s = *record::fromJson<Structure>(j);
  EXPECT_TRUE(*(*s.modelMesures)[0] == ModelMesureEmbedded{});
}

TEST(StructureTest, CategoryModelsOfTheBackendAndOwnJsonReadBack) {
  test::ScopedTz tz("Africa/Douala");
  Json j = {{"id", 7}, {"itemsUnites", Json::array({unitModel()})}};
  const Structure read = *record::fromJson<Structure>(j);
  const ModelCategoryEmbedded& unit = *(*read.itemsUnites)[0];
  EXPECT_EQ(unit.id, 41);
  EXPECT_EQ(unit.structureId, 7);
  EXPECT_EQ(unit.categoryType, CategoryType::UNITE);

  // A model that cannot be read takes its whole structure with it.
  for (const char* bad : {"id", "structureId", "categoryType"}) {
    SCOPED_TRACE(bad);
    Json broken = unitModel();
    // For these three keys of a category model null is not an empty value but an error, which
    // spreads from the model to the list and on to the structure.
    broken[bad] = nullptr;
    EXPECT_THROW(record::fromJson<Structure>(Json{{"itemsUnites", Json::array({broken})}}),
                 record::RecordReadError);
  }

  // toJson writes the models' ids as integers; the structure still reads back.
  const Structure s = sampleStructure();
  const Json written = record::toJson(s);
  EXPECT_EQ(written["itemsUnites"][0]["id"], 41);
  // On writing, no list gives null and an empty list gives []. Reading turns both into an empty
  // list, so that difference is lost in a round trip.
  EXPECT_EQ(written["categoryServices"], nullptr);
  EXPECT_EQ(written["categoryProduits"], Json::array());
  const Structure back = *record::fromJson<Structure>(written);
  EXPECT_EQ(back.tva, 19.25);
  // The elements are compared through their pointers, by value. Comparing the whole structures
  // would fail, as reading made new lists.
  EXPECT_TRUE(*(*back.itemsUnites)[0] == *(*s.itemsUnites)[0]);
  EXPECT_TRUE(*(*back.modelMesures)[0] == *(*s.modelMesures)[0]);
  EXPECT_TRUE(back.updateAt->isAtSameMomentAs(*s.updateAt));
}

TEST(StructureTest, CopyWithAccountReferenceAndSubscription) {
  const Structure s = sampleStructure();
  // Giving the value the field already has leaves the copy equal to the original.
  const Structure same = record::copyWith(s, record::with<&Structure::apiObjetId>("acc"));
  EXPECT_TRUE(same == s);  // the four lists are shared
  EXPECT_EQ(same.modelMesures, s.modelMesures);
  EXPECT_EQ(same.itemsUnites, s.itemsUnites);

  const Structure other = record::copyWith(s, record::with<&Structure::apiObjetId>("other"));
  EXPECT_EQ(other.apiObjetId, "other");
  // Changing the account reference leaves the subscription as it was, and the checks below show
  // the reverse.
  EXPECT_EQ(other.abonnementId, 3);
  const Structure resubscribed = record::copyWith(s, record::with<&Structure::abonnementId>(9));
  EXPECT_EQ(resubscribed.abonnementId, 9);
  EXPECT_EQ(resubscribed.apiObjetId, "acc");
}

TEST(StructureTest, EmbeddedCopyThroughTheMapForm) {
  const Structure s = sampleStructure();
  const auto copy = record::fromMap<StructureEmbedded>(record::toMap(s));
  EXPECT_EQ(copy.id, 7);
  EXPECT_EQ(copy.tva, 19.25);
  EXPECT_EQ(copy.updateAt, s.updateAt);
  EXPECT_EQ(copy.modelMesures, s.modelMesures);  // the very same lists
  EXPECT_EQ(copy.categoryProduits, s.categoryProduits);
  EXPECT_EQ(copy.itemsUnites, s.itemsUnites);
  // The map form adds no defaults: the null list stays null, whereas a read from JSON would have
  // made it an empty list.
  EXPECT_FALSE(copy.categoryServices);
  // The two types share no operator== in this test, so their hashes are compared. They agree
  // although the class names differ, so the name has no part in the hash.
  EXPECT_EQ(record::hashCode(copy), record::hashCode(s));
  // Both copies come from the same s and share its lists; a second sampleStructure() would bring
  // other lists and break the equality.
  EXPECT_TRUE(copy == record::fromMap<StructureEmbedded>(record::toMap(s)));
}

TEST(StructureTest, TextForm) {
  test::ScopedTz tz("UTC");
  const std::string text = record::toString(sampleStructure());
  EXPECT_EQ(text.rfind("Structure{ id: 7, apiObjetId: acc, email: null, name: Atelier Ndiaye,", 0),
            0u);
  // Uses an empty Structure because the models embedded in the sample print a structureId of their
  // own, which would be found here.
  EXPECT_EQ(record::toString(Structure{}).find("structureId"), std::string::npos);
  // Embedded models are printed in full inside the list's brackets. An empty list shows as [] and
  // a missing one as null.
  EXPECT_NE(text.find(" modelMesures: [ModelMesureEmbedded{ id: 1, apiObjetId: null, "
                      "structureId: null, titre: Tour de taille, description: null, "
                      "urlImage: null, valeurMin: null, valeurMax: 120.0, "
                      "clientSexe: ClientSexe.FEMME, deleteAt: null, createAt: null, "
                      "updateAt: null,}], categoryProduits: [], categoryServices: null,"),
            std::string::npos);
  EXPECT_TRUE(text.ends_with(" createAt: null, updateAt: 2024-03-05 09:07:00.000Z,}"));
  EXPECT_EQ(record::toString(StructureEmbedded{}).rfind("StructureEmbedded{ id: null,", 0), 0u);
}

}  // namespace
}  // namespace zelvora
