// Stored layouts of structures, their snapshot and their measure models.
#include <gtest/gtest.h>

#include <limits>

#include "domain/store/structure_schema.h"
#include "people_store_support.h"
#include "support/tz.h"

namespace zelvora {
namespace {

using objectdb::StoredType;
using test::Bytes;
using test::Layout;

// Copies the pointers, not the objects. The element type must be spelled out when the braces are
// empty or hold a nullptr, as it cannot be deduced from them.
template <class E>
record::RefList<E> listOf(std::initializer_list<std::shared_ptr<E>> elements) {
  return std::make_shared<std::vector<std::shared_ptr<E>>>(elements);
}

// The date is local noon, so the instant depends on the zone in force when this is called. Ids
// become texts too: 20 gives "u20".
std::shared_ptr<ModelCategoryEmbedded> unit(std::int64_t id, const char* titre) {
  return std::make_shared<ModelCategoryEmbedded>(
      ModelCategoryEmbedded{.id = id,
                            .apiObjetId = "u" + std::to_string(id),
                            .structureId = 3,
                            .titre = titre,
                            .qteItem = 0,
                            .categoryType = CategoryType::UNITE,
                            .updateAt = DateTime::local(2024, 2, 29, 12)});
}

// The empty description and the zero minimum are present values, there to show that they are not
// confused with null. Fields not named here, such as urlImage, stay null.
std::shared_ptr<ModelMesureEmbedded> mesure(std::int64_t id, ClientSexe sexe) {
  return std::make_shared<ModelMesureEmbedded>(
      ModelMesureEmbedded{.id = id,
                          .titre = "Tour de taille",
                          .description = "",
                          .valeurMin = 0.0,
                          .valeurMax = 180.5,
                          .clientSexe = sexe,
                          .createAt = DateTime::utc(2022, 1, 1)});
}

// Fills both forms of the record with the same values: false gives the Structure kept in a
// collection, true its embedded snapshot. Several values sit on an edge, such as an empty slogan,
// a negative zero, a zero stock and a negative id.
template <bool Embedded>
StructureT<Embedded> fullStructure() {
  StructureT<Embedded> s;
  // The snapshot stores this id among its properties, while a Structure's schema has none, so
  // tests hand 3 back to read.
  s.id = 3;
  s.apiObjetId = "str-3";
  s.email = "atelier@example.cm";
  s.name = "Atelier \xC3\x89toile";  // Étoile
  s.slogan = "";
  s.urlMediaLogo = "https://img.example/logo.png";
  s.margeProduit = 12.5;
  s.tva = 19.25;
  s.remise = -0.0;
  s.collaborateurCount = 4;
  s.alertStock = 0;
  s.abonnementId = -2;
  s.factureBottomText = "Merci";
  s.modelFacture = "A4";
  s.signatureDeLaDirectionPath = "/sig.png";
  s.structureNUI = "NUI";
  s.structureNC = "NC";
  s.boitePostal = "BP 12";
  s.societeType = "SARL";
  s.modelMesures = listOf({mesure(1, ClientSexe::FEMME), mesure(2, ClientSexe::MIXTE)});
  s.categoryProduits = listOf({unit(10, "Tissus")});
  // Present but empty, so a round trip that turned it into null would show.
  s.categoryServices = listOf<ModelCategoryEmbedded>({});
  // The last text is split after \xA8 because the escape would otherwise swallow the c and e,
  // which are hex digits.
  s.itemsUnites = listOf({unit(20, "m"), unit(21, "kg"),
                          unit(22,
                               "pi\xC3\xA8"
                               "ce")});
  s.currencyName = "Franc CFA";
  s.currencyCode = "XAF";
  s.currencyFlag = "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB2";  // a flag: two astral characters
  s.adresse = "Douala";
  s.latitude = 4.05;
  s.longitude = 9.7;
  s.deleteAt = DateTime::utc(2025, 1, 1);
  // A local time between two UTC ones, so both the instant and the kind of date have to survive
  // storage.
  s.createAt = DateTime::local(2020, 10, 25, 2, 30);
  // The final 7 counts microseconds, which would be lost if dates were stored to the millisecond.
  s.updateAt = DateTime::utc(2024, 11, 3, 6, 30, 0, 0, 7);
  return s;
}

// Pins names, ids, types and order. The order matters because single properties are read by their
// position in this list, so a property inserted in the middle shifts all those after it.
TEST(StructureStore, Schemas) {
  const auto& s = StructureSchema();
  EXPECT_EQ(s.name, "Structure");
  EXPECT_EQ(s.id, -5130827735825403425);
  test::expectProperties(s.properties,
                         {{"abonnementId", StoredType::Long},
                          {"adresse", StoredType::String},
                          {"alertStock", StoredType::Long},
                          {"apiObjetId", StoredType::String},
                          {"boitePostal", StoredType::String},
                          {"categoryProduits", StoredType::ObjectList},
                          {"categoryServices", StoredType::ObjectList},
                          {"collaborateurCount", StoredType::Long},
                          {"createAt", StoredType::DateTime},
                          {"currencyCode", StoredType::String},
                          {"currencyFlag", StoredType::String},
                          {"currencyName", StoredType::String},
                          {"deleteAt", StoredType::DateTime},
                          {"email", StoredType::String},
                          {"factureBottomText", StoredType::String},
                          {"hashCode", StoredType::Long},
                          {"itemsUnites", StoredType::ObjectList},
                          {"latitude", StoredType::Double},
                          {"longitude", StoredType::Double},
                          {"margeProduit", StoredType::Double},
                          {"modelFacture", StoredType::String},
                          {"modelMesures", StoredType::ObjectList},
                          {"name", StoredType::String},
                          {"remise", StoredType::Double},
                          {"signatureDeLaDirectionPath", StoredType::String},
                          {"slogan", StoredType::String},
                          {"societeType", StoredType::String},
                          {"structureNC", StoredType::String},
                          {"structureNUI", StoredType::String},
                          {"tva", StoredType::Double},
                          {"updateAt", StoredType::DateTime},
                          {"urlMediaLogo", StoredType::String}},
                         "Structure");
  // Positions 5, 6 and 16 are categoryProduits, categoryServices and itemsUnites, three lists of
  // one model type.
  for (int id : {5, 6, 16}) {
    EXPECT_EQ(s.properties[id].target, "ModelCategoryEmbedded");
  }
  EXPECT_EQ(s.properties[21].target, "ModelMesureEmbedded");
  EXPECT_TRUE(s.indexes.empty());
  // Four object lists need only two schemas, since each embedded type is listed once.
  ASSERT_EQ(s.embeddedSchemas.size(), 2u);
  EXPECT_EQ(s.embeddedSchemas[0].name, "ModelMesureEmbedded");
  EXPECT_EQ(s.embeddedSchemas[0].id, 132662891431659817);
  EXPECT_EQ(s.embeddedSchemas[1].name, "ModelCategoryEmbedded");
  EXPECT_EQ(s.embeddedSchemas[1].id, 2049939601101791553);

  const auto& e = StructureEmbeddedSchema();
  EXPECT_EQ(e.name, "StructureEmbedded");
  EXPECT_EQ(e.id, 3994667874730254221);
  // The 32 properties of a Structure plus id.
  ASSERT_EQ(e.properties.size(), 33u);
  EXPECT_EQ(e.properties[15].name, "hashCode");
  EXPECT_EQ(e.properties[16].name, "id");
  EXPECT_EQ(e.properties[16].type, StoredType::Long);
  EXPECT_EQ(e.properties[17].name, "itemsUnites");
  EXPECT_EQ(e.properties[32].name, "urlMediaLogo");
  // The id at 16 pushes the later names one place on: position 17 here matches 16 there, and 32
  // matches 31.
  for (std::size_t i = 17; i < 33; ++i) {
    EXPECT_EQ(e.properties[i].name, s.properties[i - 1].name);
  }

  const auto& m = ModelMesureEmbeddedSchema();
  EXPECT_EQ(m.name, "ModelMesureEmbedded");
  EXPECT_EQ(m.id, 132662891431659817);
  test::expectProperties(m.properties,
                         {{"apiObjetId", StoredType::String},
                          {"clientSexe", StoredType::String},
                          {"createAt", StoredType::DateTime},
                          {"deleteAt", StoredType::DateTime},
                          {"description", StoredType::String},
                          {"hashCode", StoredType::Long},
                          {"id", StoredType::Long},
                          {"structureId", StoredType::Long},
                          {"titre", StoredType::String},
                          {"updateAt", StoredType::DateTime},
                          {"urlImage", StoredType::String},
                          {"valeurMax", StoredType::Double},
                          {"valeurMin", StoredType::Double}},
                         "ModelMesureEmbedded");
  // The property is typed as String above, so what is stored is one of these names and not a
  // number.
  EXPECT_EQ(m.properties[1].enumValues, (std::vector<std::string>{"HOMME", "FEMME", "MIXTE"}));
}

// The second zone is five and a half hours ahead of UTC, so an offset handled in whole hours would
// show. The records must be built after the zone is set, because they contain local dates.
TEST(StructureStore, RoundTripsUnderTwoZones) {
  for (const char* zone : {"UTC", "Asia/Kolkata"}) {
    test::ScopedTz tz(zone);
    const Layout<Structure, true> structure;
    const Structure s = fullStructure<false>();
    // The 3 is the record's id, which is not in the bytes and has to be supplied for the
    // comparison to hold.
    const Structure back = structure.read(structure.write(s), 3);
    test::expectSameValues(back, s);
    EXPECT_NE(back.itemsUnites->front(), s.itemsUnites->front());  // new model objects
    EXPECT_EQ(back.itemsUnites->at(2)->id, 22);

    const Layout<StructureEmbedded, false> copy;
    const StructureEmbedded e = fullStructure<true>();
    test::expectSameValues(copy.read(copy.write(e)), e);
  }
}

// A null list and an empty one must stay apart: the first takes no room beyond its slot, the
// second stores a count of 0.
TEST(StructureStore, EmptyListsAndListsWithoutElements) {
  const Layout<Structure, true> structure;
  const Structure empty{.id = 1};
  const Bytes bytes = structure.write(empty);
  structure.expectAllNull(empty, bytes);
  test::expectSameValues(structure.read(bytes, 1), empty);

  const Structure none{.itemsUnites = listOf<ModelCategoryEmbedded>({})};
  // The three extra bytes are the count of the empty list; the lists left null add nothing.
  EXPECT_EQ(structure.estimate(none), structure.staticSize() + 3);
  const Bytes b = structure.write(none);
  // The slot holds the three-byte offset of the list, and the count is found at that offset.
  const auto at = test::readLe(b, structure.slot("itemsUnites"), 3);
  EXPECT_EQ(test::readLe(b, at, 3), 0u);  // a count of 0
  const Structure back = structure.read(b);
  ASSERT_TRUE(back.itemsUnites);
  EXPECT_TRUE(back.itemsUnites->empty());
  EXPECT_FALSE(back.categoryProduits);

  const Layout<StructureEmbedded, false> copy;
  const Bytes eb = copy.write(StructureEmbedded{});
  copy.expectAllNull(StructureEmbedded{}, eb);
  EXPECT_FALSE(copy.read(eb).id);
}

// An estimate reserves three bytes for the length of a text and three for each character; the
// written text takes its length plus its real UTF-8 bytes. A list costs three bytes for its count
// and three more for the length of each element, in both figures.
TEST(StructureStore, SizeFigures) {
  const Layout<Structure, true> structure;
  const Layout<ModelCategoryEmbedded, false> model;
  const auto first = unit(1, "Tissus");
  const auto second = unit(2, "Perles");
  const Structure s{.apiObjetId = std::string(40, 'a'),
                    .name = "Atelier",
                    .categoryProduits = listOf({first, second}),
                    .currencyCode = "XAF"};
  const auto& table = structure.embedded["ModelCategoryEmbedded"];
  const std::int64_t e1 = _modelCategoryEmbeddedEstimateSize(*first, table, structure.embedded);
  const std::int64_t e2 = _modelCategoryEmbeddedEstimateSize(*second, table, structure.embedded);
  // Texts of 40, 7 and 3 characters are reckoned at 123, 24 and 12 bytes, and the list of two at 3
  // + 2 * 3 = 9, which makes 168 before the models themselves.
  EXPECT_EQ(_structureEstimateSize(s, structure.table, structure.embedded),
            structure.staticSize() + 168 + e1 + e2);
  const std::size_t l1 = model.write(*first).size();
  const std::size_t l2 = model.write(*second).size();
  // The same texts really take 43, 10 and 6 bytes, and with the 9 of the list that makes 68. A
  // nested model has the size it has when written alone.
  EXPECT_EQ(structure.write(s).size(), structure.staticSize() + 68 + l1 + l2);

  // The snapshot's estimate differs only by the static sizes.
  const Layout<StructureEmbedded, false> copy;
  const auto e = record::fromMap<StructureEmbedded>(record::toMap(s));
  EXPECT_EQ(copy.estimate(e) - copy.staticSize(), structure.estimate(s) - structure.staticSize());

  const Layout<ModelMesureEmbedded, false> measure;
  const ModelMesureEmbedded numbersOnly{.id = 4,
                                        .valeurMin = 1,
                                        .valeurMax = 2,
                                        .deleteAt = DateTime::utc(2024),
                                        .createAt = DateTime::utc(2024),
                                        .updateAt = DateTime::utc(2024)};
  // Numbers and dates live wholly in the static part, so filling them in adds nothing.
  EXPECT_EQ(_modelMesureEmbeddedEstimateSize(numbersOnly, measure.table, measure.embedded),
            measure.staticSize());
  const ModelMesureEmbedded texts{
      .apiObjetId = "ab", .urlImage = "x", .clientSexe = ClientSexe::HOMME};
  // "ab" counts 3 + 2 * 3 = 9, "x" counts 6, and the enumeration counts as the text HOMME, 3 + 5 *
  // 3 = 18.
  EXPECT_EQ(measure.estimate(texts), measure.staticSize() + 9 + 6 + 18);
}

// Null entries do not survive as null, but they keep their positions, so the count stays 3 and
// later elements do not move up.
TEST(StructureStore, NullListEntriesReadAsNewEmptyModels) {
  const Layout<Structure, true> structure;
  const Structure s{.itemsUnites = listOf<ModelCategoryEmbedded>({unit(1, "m"), nullptr, nullptr})};
  const Bytes bytes = structure.write(s);
  const auto list = structure.read(bytes).itemsUnites;
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0]->titre, "m");
  test::expectAllEmpty(*(*list)[1]);
  test::expectAllEmpty(*(*list)[2]);
  EXPECT_NE((*list)[1], (*list)[2]);  // one object per position, never shared
  (*list)[1]->titre = "changed";
  EXPECT_FALSE((*list)[2]->titre);
}

TEST(StructureStore, IntegersAndEnumerations) {
  const Layout<Structure, true> structure;
  EXPECT_EQ(structure.read(structure.write({.abonnementId = 0})).abonnementId, 0);
  // This value is the stored mark for a missing integer, so a record that holds it reads back as
  // null. Zero, checked above, is an ordinary value.
  EXPECT_FALSE(structure.read(structure.write({.abonnementId = objectdb::kNullLong})).abonnementId);

  const Layout<ModelMesureEmbedded, false> measure;
  // None of these is exactly an enumeration name: case and a trailing space both count, and an
  // unknown name reads as null instead of failing.
  for (const char* stored : {"mixte", "MIXTE ", "Mixte"}) {
    Bytes b = measure.write({.titre = stored, .clientSexe = ClientSexe::MIXTE});
    // Makes the enumeration's slot refer to the text of titre, which puts a name in the bytes that
    // no ClientSexe value could have written.
    measure.pointAt(b, "clientSexe", "titre");
    EXPECT_FALSE(measure.read(b).clientSexe) << stored;
  }
  EXPECT_EQ(measure.read(measure.write({.clientSexe = ClientSexe::FEMME})).clientSexe,
            ClientSexe::FEMME);
  const auto nan = std::numeric_limits<double>::quiet_NaN();
  // NaN plays the same part for decimals as the null mark does for integers, so it cannot be told
  // from a missing value.
  EXPECT_FALSE(measure.read(measure.write({.valeurMin = nan})).valeurMin);
  EXPECT_EQ(measure.read(measure.write({.valeurMin = 0.0})).valeurMin, 0.0);
}

// Each property comes back in a std::any, and the cast must name its exact type or it throws. Most
// are wrapped in Opt, lists come as RefList, and hashCode is a plain integer.
TEST(StructureStore, SinglePropertyReads) {
  const Layout<Structure, true> structure;
  const Structure s = fullStructure<false>();
  const Bytes bytes = structure.write(s);
  const auto units =
      std::any_cast<record::RefList<ModelCategoryEmbedded>>(structure.prop(bytes, 16));
  ASSERT_EQ(units->size(), 3u);
  EXPECT_EQ(units->at(1)->titre, "kg");
  // The hash kept in the bytes must equal the one computed from the record in memory.
  EXPECT_EQ(std::any_cast<std::int64_t>(structure.prop(bytes, 15)), record::hashCode(s));
  structure.expectUnknownPropertiesAtBothEnds(bytes);  // -1 and 32

  const Layout<StructureEmbedded, false> copy;
  const StructureEmbedded e = fullStructure<true>();
  const Bytes eb = copy.write(e);
  // Position 16 is the id here, whereas in a Structure it is itemsUnites.
  EXPECT_EQ(std::any_cast<record::Opt<std::int64_t>>(copy.prop(eb, 16)), 3);
  EXPECT_EQ(std::any_cast<record::Opt<std::string>>(copy.prop(eb, 32)), e.urlMediaLogo);
  EXPECT_EQ(std::any_cast<std::int64_t>(copy.prop(eb, 15)), record::hashCode(e));
  copy.expectUnknownPropertiesAtBothEnds(eb);  // -1 and 33

  const Layout<ModelMesureEmbedded, false> measure;
  const ModelMesureEmbedded m = *mesure(5, ClientSexe::HOMME);
  const Bytes mb = measure.write(m);
  // Position 12 is valeurMin, whose stored zero must come back as a value and not as null.
  EXPECT_EQ(std::any_cast<record::Opt<double>>(measure.prop(mb, 12)), 0.0);
  EXPECT_EQ(std::any_cast<record::Opt<ClientSexe>>(measure.prop(mb, 1)), ClientSexe::HOMME);
  EXPECT_EQ(std::any_cast<std::int64_t>(measure.prop(mb, 5)), record::hashCode(m));
  measure.expectUnknownPropertiesAtBothEnds(mb);  // -1 and 13
}

TEST(StructureStore, OlderObjectsReadLaterPropertiesAsNull) {
  // The names are the properties that writeOlder leaves out, as in objects stored before those
  // properties were added. They are spread over the layout, so the ones between them must still be
  // found.
  const Layout<Structure, true> structure({"modelMesures", "categoryServices", "tva", "hashCode"});
  const Structure s = fullStructure<false>();
  const Structure back = structure.read(structure.writeOlder(s), 3);
  EXPECT_FALSE(back.modelMesures);
  EXPECT_FALSE(back.categoryServices);
  EXPECT_FALSE(back.tva);
  ASSERT_TRUE(back.itemsUnites);
  EXPECT_EQ(back.itemsUnites->size(), 3u);
  EXPECT_EQ(back.name, s.name);
  // The hash is not optional, so where it is absent the null mark itself comes back.
  EXPECT_EQ(std::any_cast<std::int64_t>(structure.prop(structure.writeOlder(s), 15)),
            objectdb::kNullLong);
}

// The layout is not const here, so that its tables can be replaced by an empty set. Even a list
// without elements then fails to write, so the table is needed for the property and not just for
// its elements.
TEST(StructureStore, ModelTablesAreNeededForLists) {
  Layout<Structure, true> structure;
  structure.embedded = objectdb::EmbeddedOffsets();
  EXPECT_THROW(structure.write({.itemsUnites = listOf<ModelCategoryEmbedded>({})}),
               objectdb::ObjectDbError);
}

TEST(StructureStore, DamagedObjectsAreRefused) {
  const Layout<Structure, true> structure;
  Structure s = fullStructure<false>();
  // Adds a null entry, so that the damage checks also cover the way those are stored.
  s.categoryProduits = listOf<ModelCategoryEmbedded>({unit(10, "Tissus"), nullptr});
  const Bytes bytes = structure.write(s);
  structure.expectEveryPrefixRefused(bytes);
  structure.expectDamageContained(bytes);

  // A nested model whose length entry reaches past the object.
  Bytes b = bytes;
  const auto list = test::readLe(b, structure.slot("modelMesures"), 3);
  // The first length entry follows the three-byte count, hence list + 3. A model as long as the
  // whole object cannot fit, because it starts after the object's beginning.
  test::writeLe(b, list + 3, b.size(), 3);
  EXPECT_THROW(structure.read(b), objectdb::RangeError);
}

}  // namespace
}  // namespace zelvora
