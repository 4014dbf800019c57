/*
 * Checks the JSON form of quotes and measures, and that a measure and its embedded twin are
 * interchangeable there. Lists in a quote are never left null by a read: missing ones come back
 * empty. Notes are turned into text element by element, while measures, items and catalogues must
 * be readable records. Key order is pinned for both kinds of record.
 */
#include <gtest/gtest.h>

#include "domain/models/devis.h"
#include "domain/models/mesure.h"
#include "support/tz.h"
#include "support/json_keys.h"

namespace zelvora {
namespace {

using test::keysOf;

// Covers a mixed quote, the defaults for absent values and then the values that make the read
// throw.
TEST(DevisTest, ListsAndStatus) {
  const Devis d = *record::fromJson<Devis>(Json{
      {"noteClient", Json::array({"Livrer samedi", 12, nullptr})},
      {"mesures", Json::array({nullptr})},
      {"catalogues", Json::array({{{"label", "Kaba"}, {"isPublic", true}}})},
      {"client", {{"id", 4}, {"clientType", "ENTREPRISE"}}},
      {"montantTotal", 45000.0},
  });
  // Elements of the note list are converted, not refused: the number 12 becomes "12" and null
  // becomes the text "null". In the record lists a null becomes an empty record instead.
  EXPECT_EQ(*d.noteClient, (std::vector<std::string>{"Livrer samedi", "12", "null"}));
  ASSERT_EQ(d.mesures->size(), 1u);
  EXPECT_TRUE(*(*d.mesures)[0] == MesureEmbedded{});
  EXPECT_EQ((*d.catalogues)[0]->label, "Kaba");
  // The pointer is tested before it is used, since the input has no equipements key and the list
  // must still exist.
  EXPECT_TRUE(d.equipements && d.equipements->empty());
  EXPECT_EQ(d.client->clientType, ClientType::ENTREPRISE);
  EXPECT_EQ(d.devisStatus, DevisStatus::NON_SIGNE);

  const Devis none = *record::fromJson<Devis>(Json{{"devisStatus", nullptr}});
  // The sizes are read through the list pointers, so this also relies on the reader having created
  // all four lists.
  for (std::size_t size : {none.noteClient->size(), none.equipements->size(),
                           none.catalogues->size(), none.mesures->size()}) {
    EXPECT_EQ(size, 0u);
  }
  EXPECT_EQ(none.devisStatus, DevisStatus::NON_SIGNE);
  EXPECT_EQ(record::fromJson<Devis>(Json{{"devisStatus", ""}})->devisStatus,
            DevisStatus::NON_SIGNE);
  EXPECT_EQ(record::fromJson<Devis>(Json{{"devisStatus", "SIGNE"}})->devisStatus,
            DevisStatus::SIGNE);

  // Element conversion does not extend to the note list itself, which must be an array. Inside
  // nested records the usual strict rules hold: valeur refuses the string "82.5", and "Entreprise"
  // differs in case from the constant.
  const struct {
    const char* key;
    Json value;
  } unreadable[] = {
      {"noteClient", "Livrer samedi"},
      {"devisStatus", "REJETTE"},
      {"mesures", Json::array({{{"valeur", "82.5"}}})},
      {"catalogues", Json::array({{{"urlsImages", "a.png"}}})},
      {"client", {{"clientType", "Entreprise"}}},
      {"montantEquipement", "100"},
  };
  for (const auto& c : unreadable) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value.dump());
    EXPECT_THROW(record::fromJson<Devis>(Json{{c.key, c.value}}), record::RecordReadError);
  }
}

TEST(DevisTest, KeyOrdersOfQuotesAndMeasures) {
  // In a quote deleteAt comes last, while in a measure it comes before createAt; copying one order
  // to the other record would fail here.
  const std::vector<std::string> quoteKeys{"id",
                                           "apiObjetId",
                                           "structureId",
                                           "clientId",
                                           "tacheId",
                                           "label",
                                           "reference",
                                           "description",
                                           "noteClient",
                                           "signatureClient",
                                           "signatureResponsable",
                                           "client",
                                           "devisStatus",
                                           "equipements",
                                           "catalogues",
                                           "mesures",
                                           "montantTotal",
                                           "montantEquipement",
                                           "montantMainOeuvre",
                                           "createAt",
                                           "updateAt",
                                           "deleteAt"};
  const std::vector<std::string> measureKeys{"id",     "apiObjetId", "structureId", "titre",
                                             "valeur", "deleteAt",   "createAt",    "updateAt"};
  EXPECT_EQ(keysOf(record::toJson(Devis{})), quoteKeys);
  EXPECT_EQ(keysOf(record::toJson(Mesure{})), measureKeys);
  EXPECT_EQ(keysOf(record::toJson(MesureEmbedded{})), measureKeys);
}

TEST(MesureTest, TwinsShareJsonAndHash) {
  test::ScopedTz tz("UTC");
  // Both twins get the same values. Designated initialisers must follow the order in which the
  // fields are declared, so moving a field in either type can stop this from compiling.
  const Mesure m{.id = 3,
                 .structureId = 1,
                 .titre = "Longueur manche",
                 .valeur = 61.0,
                 .createAt = DateTime::utc(2024, 2, 1)};
  const MesureEmbedded e{.id = 3,
                         .structureId = 1,
                         .titre = "Longueur manche",
                         .valeur = 61.0,
                         .createAt = DateTime::utc(2024, 2, 1)};
  EXPECT_EQ(record::toJson(e), record::toJson(m));
  // A whole number held as a double keeps its decimal, so 61.0 is not written as 61.
  EXPECT_EQ(record::toJson(m)["valeur"].dump(), "61.0");
  EXPECT_EQ(record::hashCode(e), record::hashCode(m));
  // Reads the embedded type straight from the JSON of the other, which works because their keys
  // match.
  const MesureEmbedded read = *record::fromJson<MesureEmbedded>(record::toJson(m));
  EXPECT_TRUE(read.createAt->isAtSameMomentAs(*m.createAt));
  // The type name at the front is where the text of the twins differs. The UTC date ends in Z.
  EXPECT_EQ(record::toString(e),
            "MesureEmbedded{ id: 3, apiObjetId: null, structureId: 1, titre: Longueur manche, "
            "valeur: 61.0, deleteAt: null, createAt: 2024-02-01 00:00:00.000Z, updateAt: null,}");
}

}  // namespace
}  // namespace zelvora
