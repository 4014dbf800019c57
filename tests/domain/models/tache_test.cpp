/*
 * Pins how a task record is read from JSON, written back and copied. Reading is where defaults
 * come in: missing or null values are filled, while a value of the wrong shape raises
 * RecordReadError. Writing adds no defaults, so the first test sends a nearly empty record through
 * both directions to show which side supplies them. The copy test works on the record alone,
 * without JSON, and relies on lists and embedded records being held by shared pointers.
 */
#include "domain/models/tache.h"

#include <gtest/gtest.h>

#include "support/tz.h"
#include "support/json_keys.h"
#include "core/json_text.h"

namespace zelvora {
namespace {

using test::keysOf;

TEST(TacheTest, EmptyObjectGivesDefaultsAndEmptyLists) {
  const Tache t = *record::fromJson<Tache>(Json::object());
  EXPECT_EQ(t.tacheStatus, TacheStatus::A_VENIR);
  EXPECT_EQ(t.clientAge, ClientAge::ENFANT);
  EXPECT_EQ(t.clientSexe, ClientSexe::MIXTE);
  EXPECT_FALSE(t.client);
  EXPECT_FALSE(t.employeAccount);
  EXPECT_FALSE(t.catalogue);
  EXPECT_FALSE(t.isAllDay);
  EXPECT_FALSE(t.startAt);
  // The sizes are taken through the list pointers, so this also needs reading to create a list
  // where the JSON has none.
  for (std::size_t size :
       {t.noteClient->size(), t.urlsImagesProduitFini->size(), t.urlsImagesEquipementClient->size(),
        t.equipements->size(), t.mesures->size()}) {
    EXPECT_EQ(size, 0u);
  }

  // Lists that hold no list write null, and read back without elements.
  const Json j = record::toJson(Tache{.id = 1});
  for (const char* key : {"noteClient", "urlsImagesEquipementClient", "urlsImagesProduitFini",
                          "equipements", "mesures"}) {
    EXPECT_EQ(j[key], nullptr) << key;
  }
  // An unset status is written as null rather than as A_VENIR; the default appears only when the
  // JSON is read back below.
  EXPECT_EQ(j["tacheStatus"], nullptr);
  const Tache back = *record::fromJson<Tache>(j);
  EXPECT_TRUE(back.mesures && back.mesures->empty());
  EXPECT_EQ(back.tacheStatus, TacheStatus::A_VENIR);

  // The vectors are compared in order, so a field that is added, dropped or moved in the written
  // JSON fails here until this list follows.
  const std::vector<std::string> keys{"id",
                                      "apiObjetId",
                                      "structureId",
                                      "clientId",
                                      "employeAccountId",
                                      "createAccountId",
                                      "label",
                                      "reference",
                                      "description",
                                      "isAllDay",
                                      "noteClient",
                                      "client",
                                      "tacheStatus",
                                      "employeAccount",
                                      "urlsImagesEquipementClient",
                                      "urlsImagesProduitFini",
                                      "catalogue",
                                      "equipements",
                                      "mesures",
                                      "clientAge",
                                      "clientSexe",
                                      "startAt",
                                      "endAt",
                                      "createAt",
                                      "updateAt",
                                      "deleteAt"};
  EXPECT_EQ(keysOf(j), keys);
}

TEST(TacheTest, ListElementsAndCopies) {
  const Tache t = *record::fromJson<Tache>(Json{
      {"noteClient", Json::array({12, nullptr, "col en V"})},
      {"urlsImagesProduitFini", Json::array({"https://x/fini.png"})},
      {"urlsImagesEquipementClient", Json::array({{{"title", "Tissu"}, {"urlLink", "t.png"}}})},
      {"equipements", Json::array({nullptr})},
      {"mesures", Json::array({{{"titre", "Tour de taille"}, {"valeur", 82.5}}, nullptr})},
      {"catalogue", {{"label", "Boubou"}, {"urlsImages", Json::array({"b.png"})}}},
      {"client", {{"id", 4}, {"nomComplet", "Awa"}}},
      {"tacheStatus", "EN_COURS"},
      {"clientAge", "ADULTE"},
      {"clientSexe", "FEMME"},
  });
  // Note elements that are not text are turned into text: the number 12 becomes "12" and null
  // becomes the word "null", so the list keeps its length and positions.
  EXPECT_EQ(*t.noteClient, (std::vector<std::string>{"12", "null", "col en V"}));
  EXPECT_EQ((*t.urlsImagesEquipementClient)[0]->urlLink, "t.png");
  // Asserted, not expected, because the next line indexes element 0.
  ASSERT_EQ(t.equipements->size(), 1u);
  // A null element is neither dropped nor kept as a null pointer: it becomes an embedded record
  // with default values. The second measure below follows the same rule.
  EXPECT_TRUE(*(*t.equipements)[0] == EquipementEmbedded{});
  EXPECT_EQ((*t.mesures)[0]->valeur, 82.5);
  EXPECT_TRUE(*(*t.mesures)[1] == MesureEmbedded{});
  EXPECT_EQ(*t.catalogue->urlsImages, std::vector<std::string>{"b.png"});
  // The client above names no type, so the default of the embedded record applies inside the task
  // as well.
  EXPECT_EQ(t.client->clientType, ClientType::PARTICULIER);
  EXPECT_EQ(t.tacheStatus, TacheStatus::EN_COURS);
  EXPECT_EQ(t.clientAge, ClientAge::ADULTE);
  EXPECT_EQ(t.clientSexe, ClientSexe::FEMME);

  // Each value is tried alone under its key, so the error can come from nothing else. Conversion
  // is one-way: a number is accepted as note text, but the text "82" is not accepted as a number.
  // Enum names must match exactly, so "Femme" fails where "FEMME" is read.
  const struct {
    const char* key;
    Json value;
  } unreadable[] = {
      {"isAllDay", "true"},
      {"startAt", 1700000000000.5},
      {"noteClient", "a, b"},
      {"equipements", Json::array({"Tissu"})},
      {"mesures", Json::array({{{"valeur", "82"}}})},
      {"tacheStatus", "FINI"},
      {"clientSexe", "Femme"},
      {"employeAccount", {{"id", 1}}},  // an account copy needs its role
  };
  for (const auto& c : unreadable) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value.dump());
    EXPECT_THROW(record::fromJson<Tache>(Json{{c.key, c.value}}), record::RecordReadError);
  }
  // Empty text counts as no status and gives the default, unlike the unknown name "FINI" above.
  EXPECT_EQ(record::fromJson<Tache>(Json{{"tacheStatus", ""}})->tacheStatus, TacheStatus::A_VENIR);
}

TEST(TacheTest, ANoteNestedTooDeeplyMakesTheRecordUnreadable) {
  // Built level by level: no recursion while building or dropping it.
  const auto nested = [](int depth) {
    Json note = "x";
    for (int i = 0; i < depth; ++i) {
      Json outer = Json::array();
      // Moving hands the inner levels over whole; a copy would repeat the entire nest at every
      // step.
      outer.push_back(std::move(note));
      note = std::move(outer);
    }
    Json notes = Json::array();
    notes.push_back(std::move(note));
    Json tache = Json::object();
    tache["noteClient"] = std::move(notes);
    return tache;
  };
  const Tache within = *record::fromJson<Tache>(nested(kMaxJsonDepth));
  // The note is kept as its JSON text with the inner x unquoted: two levels give [[x]], 2 * 2 + 1
  // = 5 characters. The array of notes and the task object around it do not count towards the
  // limit.
  EXPECT_EQ((*within.noteClient)[0].size(), std::size_t(2 * kMaxJsonDepth + 1));
  // The first depth fixes the exact boundary; the second shows that extreme nesting ends in the
  // same error.
  for (const int depth : {kMaxJsonDepth + 1, 100000}) {
    EXPECT_THROW(record::fromJson<Tache>(nested(depth)), record::RecordReadError) << depth;
  }
}

TEST(TacheTest, CopyIsAlwaysUpcoming) {
  Tache t{.id = 6,
          .structureId = 2,
          .reference = "AB12CD",
          .tacheStatus = TacheStatus::TERMINE,
          .updateAt = DateTime::utc(2024, 4, 2),
          .deleteAt = DateTime::utc(2024, 4, 3)};
  // Set to real objects so that the pointer comparisons below do not merely compare null with
  // null.
  t.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  t.client = std::make_shared<ClientEmbedded>(ClientEmbedded{.id = 4});

  const DateTime now = DateTime::local(2024, 4, 1, 9);
  // The empty structure id means keep the source's value, here 2; it does not clear the field.
  const Tache saved = copyWith(t, std::nullopt, "ZX98YU", now);
  EXPECT_EQ(saved.tacheStatus, TacheStatus::A_VENIR);
  EXPECT_EQ(saved.structureId, 2);
  EXPECT_EQ(saved.reference, "ZX98YU");
  EXPECT_EQ(saved.createAt, now);
  EXPECT_EQ(saved.id, 6);
  EXPECT_EQ(saved.updateAt, t.updateAt);
  EXPECT_EQ(saved.deleteAt, t.deleteAt);
  // Pointers are compared, so the copy shares the source's list and client instead of duplicating
  // them.
  EXPECT_EQ(saved.equipements, t.equipements);
  EXPECT_EQ(saved.client, t.client);

  // Without arguments only the status differs. The source has no creation time, and the copy does
  // not get one either.
  Tache expected = t;
  expected.tacheStatus = TacheStatus::A_VENIR;
  EXPECT_TRUE(copyWith(t) == expected);
  EXPECT_EQ(copyWith(t, 9).structureId, 9);
  EXPECT_EQ(t.tacheStatus, TacheStatus::TERMINE);  // the source is unchanged
}

}  // namespace
}  // namespace zelvora
