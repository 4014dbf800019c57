/*
 * Checks articles and the embedded item lines made from them, across JSON, the map form, text and
 * partial copies. The two types share thirty keys, so most cases run on both. JSON reading fills
 * in default types and builds a new supplier record, whereas the map form adds no defaults and
 * hands on the same supplier pointer. An article can thus become a line and turn back into an
 * equal article.
 */
#include <gtest/gtest.h>

#include "domain/models/embedded/equipement_embedded.h"
#include "support/tz.h"
#include "support/json_keys.h"

namespace zelvora {
namespace {

using test::keysOf;

// The id is too large for 32 bits, so the tests also need it to survive as a 64-bit number. Unset
// fields such as serviceRangeType stay empty, which lets the map tests show that nothing is filled
// in.
Equipement sampleArticle() {
  Equipement e;
  e.id = 1700000000001;
  e.apiObjetId = "acc";
  e.codeBar = "6151100043213";
  e.structureId = 7;
  e.fourniseurId = 5;
  e.fourniseurUserAccount =
      std::make_shared<FourniseurEmbedded>(FourniseurEmbedded{.id = 5, .nom = "Sow"});
  e.name = "Tissu wax";
  e.qteSelectionne = 2;
  e.qteRestante = 40;
  e.prix = 1500.0;
  e.margeProduit = 12.5;
  e.equipementType = EquipementType::PRODUIT;
  e.createAt = DateTime::utc(2024, 3, 5, 9, 7);
  return e;
}

TEST(EquipementTest, EmptyArticleWritesEveryKeyAsNull) {
  const std::vector<std::string> keys{
      "id",          "apiObjetId",    "codeNPIU",       "codeBar",          "structureId",
      "fourniseurId", "categoryId",   "fourniseurUserAccount", "name",      "qteSelectionne",
      "qteInitial",  "qteRestante",   "qteAlertStock",  "nbreVente",        "nbreArticleVendu",
      "description", "category",      "unite",          "prix",             "margeProduit",
      "availableOnWeb", "prixPromotion", "debutPromotion", "finPromotion",  "urlMedia",
      "equipementType", "serviceRangeType", "createAt", "updateAt",         "deleteAt"};
  // Unset fields are written as null and not left out, so a reader of the JSON finds the same
  // thirty keys for any article. Both twins are held to one list.
  for (const Json& j : {record::toJson(Equipement{}), record::toJson(EquipementEmbedded{})}) {
    EXPECT_EQ(keysOf(j), keys);
    for (const auto& [key, value] : j.items()) EXPECT_TRUE(value.is_null()) << key;
  }
  const std::string text = record::toString(Equipement{});
  EXPECT_EQ(text.rfind("Equipement{ id: null, apiObjetId: null,", 0), 0u);
  // Together with the prefix check this pins both ends of the text, including the comma that stays
  // before the closing brace.
  EXPECT_TRUE(text.ends_with(" urlMedia: null, equipementType: null, serviceRangeType: null, "
                             "createAt: null, updateAt: null, deleteAt: null,}"));
  EXPECT_EQ(record::toString(EquipementEmbedded{}).rfind("EquipementEmbedded{ id: null,", 0), 0u);
  EXPECT_EQ(record::toMap(Equipement{}).size(), 30u);
}

TEST(EquipementTest, Reading) {
  struct Case {
    const char* key;
    Json value;
    bool readable;
  };
  // Whole-number fields refuse 2.0 even though it has no fraction, and strings are not parsed into
  // numbers or booleans. A supplier copy must be a readable object, since a wrong id inside it
  // fails the article.
  const Case cases[] = {
      {"prix", 1500.0, true},
      {"qteSelectionne", 2.0, false},
      {"qteRestante", "40", false},
      {"createAt", true, false},
      {"equipementType", "SERVICE_DIRECT", true},
      {"equipementType", "UNITE", false},  // a CategoryType name
      {"serviceRangeType", "MAIN_OEUVRE_PAR_JOUR", true},
      {"serviceRangeType", "jour", false},
      {"fourniseurUserAccount", Json{{"id", 5}, {"nom", "Sow"}}, true},
      {"fourniseurUserAccount", Json{{"id", "5"}}, false},  // unreadable supplier copy
      {"fourniseurUserAccount", "Sow", false},
      {"availableOnWeb", "true", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    // The id is valid in each case, so the outcome depends on the tested key. Both types must
    // accept and refuse the same values.
    const Json j = {{"id", 1}, {c.key, c.value}};
    if (c.readable) {
      EXPECT_NO_THROW(record::fromJson<Equipement>(j));
      EXPECT_NO_THROW(record::fromJson<EquipementEmbedded>(j));
    } else {
      EXPECT_THROW(record::fromJson<Equipement>(j), record::RecordReadError);
      EXPECT_THROW(record::fromJson<EquipementEmbedded>(j), record::RecordReadError);
    }
  }

  // Defaults of the two enumerations, and no supplier copy, for missing, null and empty.
  for (const Json& j : {Json::object(), Json{{"equipementType", nullptr},
                                             {"serviceRangeType", nullptr},
                                             {"fourniseurUserAccount", nullptr}},
                        Json{{"equipementType", ""}, {"serviceRangeType", ""}}}) {
    SCOPED_TRACE(j.dump());
    // Missing, null and empty types lead to the same defaults. A supplier copy has no default: it
    // stays null and is written back as null.
    const Equipement e = *record::fromJson<Equipement>(j);
    EXPECT_EQ(e.equipementType, EquipementType::PRODUIT);
    EXPECT_EQ(e.serviceRangeType, ServiceRangeType::MAIN_OEUVRE_GLOBALE);
    EXPECT_FALSE(e.fourniseurUserAccount);
    EXPECT_TRUE(record::toJson(e)["fourniseurUserAccount"].is_null());
  }
}

TEST(EquipementTest, OwnJsonReadsBack) {
  test::ScopedTz tz("Africa/Douala");
  const Equipement e = sampleArticle();
  // A full trip through JSON in a zone one hour ahead of UTC, starting from a creation date in
  // UTC.
  const Equipement back = *record::fromJson<Equipement>(record::toJson(e));
  EXPECT_EQ(back.id, e.id);
  EXPECT_EQ(back.prix, 1500.0);
  // The pointers are dereferenced because reading builds a new supplier record; the addresses
  // differ while the contents must match.
  EXPECT_TRUE(*back.fourniseurUserAccount == *e.fourniseurUserAccount);
  // Compares the moment and not the clock reading, since 09:07 UTC is 10:07 in Douala.
  EXPECT_TRUE(back.createAt->isAtSameMomentAs(*e.createAt));
  EXPECT_EQ(record::toJson(e)["prix"].dump(), "1500.0");
}

TEST(EquipementTest, ItemLinesThroughTheMapForm) {
  const Equipement article = sampleArticle();
  // Makes an item line from an article, with no JSON in between.
  const auto line = record::fromMap<EquipementEmbedded>(record::toMap(article));
  EXPECT_EQ(line.id, article.id);
  EXPECT_EQ(line.qteSelectionne, 2);
  // Equal pointers show that the map carries the pointer itself. The line and the article
  // therefore share one supplier record, and a change to it is seen by both.
  EXPECT_EQ(line.fourniseurUserAccount, article.fourniseurUserAccount);  // shared supplier copy
  EXPECT_EQ(record::hashCode(line), record::hashCode(article));
  // Two lines made from one unchanged article are equal.
  EXPECT_TRUE(line == record::fromMap<EquipementEmbedded>(record::toMap(article)));

  // And back: the article it came from.
  const Equipement again = record::fromMap<Equipement>(record::toMap(line));
  EXPECT_TRUE(again == article);

  // The map form gives no default type.
  record::RecordMap untyped = record::toMap(Equipement{.id = 3});
  // From JSON the same gaps would become PRODUIT and MAIN_OEUVRE_GLOBALE. Code that makes lines
  // through a map has to set the types itself if it needs them.
  EXPECT_FALSE(record::fromMap<EquipementEmbedded>(untyped).equipementType);
  EXPECT_FALSE(record::fromMap<EquipementEmbedded>(untyped).serviceRangeType);
}

TEST(EquipementTest, CopyWithAsProductsAndServicesAreSaved) {
  const Equipement article = sampleArticle();
  const Equipement plain = record::copyWith(article);
  EXPECT_TRUE(plain == article);

  const DateTime now = DateTime::local(2025, 1, 2, 3, 4);
  // Turns a product into a service by replacing five fields in one call. The zeros must be stored
  // as given, not taken as a sign to keep the old value: margeProduit goes from 12.5 to 0.0.
  const Equipement service = record::copyWith(
      article, record::with<&Equipement::structureId>(9), record::with<&Equipement::createAt>(now),
      record::with<&Equipement::equipementType>(EquipementType::SERVICE),
      record::with<&Equipement::margeProduit>(0.0), record::with<&Equipement::qteAlertStock>(0));
  EXPECT_EQ(service.structureId, 9);
  EXPECT_EQ(service.createAt, now);
  EXPECT_EQ(service.equipementType, EquipementType::SERVICE);
  EXPECT_EQ(service.margeProduit, 0.0);  // zero is a value
  EXPECT_EQ(service.qteAlertStock, 0);
  // Fields that were not named come from the source, and the supplier is again shared by pointer.
  EXPECT_EQ(service.fourniseurUserAccount, article.fourniseurUserAccount);
  EXPECT_EQ(service.name, article.name);
  EXPECT_EQ(article.equipementType, EquipementType::PRODUIT);  // the source is unchanged
}

}  // namespace
}  // namespace zelvora
