// Stored layouts of categories and of the category model a structure holds.
#include <gtest/gtest.h>

#include "domain/store/category_schema.h"
#include "people_store_support.h"
#include "support/tz.h"

namespace zelvora {
namespace {

using objectdb::StoredType;
using test::Bytes;
using test::Layout;

// Pins the stored form of a category by writing values through a Layout, then reading the whole
// object, one property or the raw bytes back. Most tests run the same steps for Category, whose id
// is handed to read, and for ModelCategoryEmbedded, which stores its id among its own properties.
// One template builds the full sample for both, so the two codecs face equal values. The tests
// share no state, but property numbers follow the order the schema test lists, so a property added
// there shifts the numbers used further down.
template <bool Embedded>
CategoryT<Embedded> fullCategory() {
  // The values sit on edges that could be mistaken for null: an empty description, a zero qteItem,
  // a negative maxItem and an updateAt exactly at the epoch.
  return CategoryT<Embedded>{.id = 8,
                             .apiObjetId = "cat-8",
                             .structureId = 3,
                             .titre = "Boissons",
                             .description = "",
                             .qteItem = 0,
                             .maxItem = -5,
                             .categoryType = CategoryType::SERVICE,
                             .deleteAt = DateTime::utc(2024, 1, 1, 0, 0, 0, 0, 1),
                             .createAt = DateTime::local(2023, 3, 26, 2, 30),
                             .updateAt = DateTime::utc(1970, 1, 1)};
}

TEST(CategoryStore, Schemas) {
  const auto& s = CategorySchema();
  EXPECT_EQ(s.name, "Category");
  EXPECT_EQ(s.id, 5751694338128944171);
  test::expectProperties(s.properties,
                         {{"apiObjetId", StoredType::String},
                          {"categoryType", StoredType::String},
                          {"createAt", StoredType::DateTime},
                          {"deleteAt", StoredType::DateTime},
                          {"description", StoredType::String},
                          {"hashCode", StoredType::Long},
                          {"maxItem", StoredType::Long},
                          {"qteItem", StoredType::Long},
                          {"structureId", StoredType::Long},
                          {"titre", StoredType::String},
                          {"updateAt", StoredType::DateTime}},
                         "Category");
  // Index 1 is categoryType, the second entry in the list above. Stored objects hold these names
  // as text, so renaming a constant would leave existing objects without a type.
  EXPECT_EQ(s.properties[1].enumValues, (std::vector<std::string>{"PRODUIT", "SERVICE", "UNITE"}));
  EXPECT_TRUE(s.indexes.empty());  // not even structureId
  EXPECT_TRUE(s.embeddedSchemas.empty());

  // The extra id property lands at position 6, between hashCode and maxItem, so maxItem is 6 in a
  // Category but 7 here, and the last position moves from 10 to 11.
  const auto& e = ModelCategoryEmbeddedSchema();
  EXPECT_EQ(e.name, "ModelCategoryEmbedded");
  EXPECT_EQ(e.id, 2049939601101791553);
  test::expectProperties(e.properties,
                         {{"apiObjetId", StoredType::String},
                          {"categoryType", StoredType::String},
                          {"createAt", StoredType::DateTime},
                          {"deleteAt", StoredType::DateTime},
                          {"description", StoredType::String},
                          {"hashCode", StoredType::Long},
                          {"id", StoredType::Long},
                          {"maxItem", StoredType::Long},
                          {"qteItem", StoredType::Long},
                          {"structureId", StoredType::Long},
                          {"titre", StoredType::String},
                          {"updateAt", StoredType::DateTime}},
                         "ModelCategoryEmbedded");
}

TEST(CategoryStore, RoundTripsUnderTwoZones) {
  for (const char* zone : {"UTC", "Asia/Kolkata"}) {
    // The zone must be set before the sample is built, because createAt is a local time and its
    // instant depends on the zone in force. Kolkata adds an offset that is not a whole number of
    // hours.
    test::ScopedTz tz(zone);
    const Layout<Category, true> category;
    const Category c = fullCategory<false>();
    test::expectSameValues(category.read(category.write(c), 8), c);
    const Layout<ModelCategoryEmbedded, false> model;
    const ModelCategoryEmbedded m = fullCategory<true>();
    test::expectSameValues(model.read(model.write(m)), m);
  }
}

TEST(CategoryStore, EmptyCategoryHasNoTypeRatherThanADefault) {
  const Layout<Category, true> category;
  const Category c{.id = 2};
  const Bytes bytes = category.write(c);
  category.expectAllNull(c, bytes);
  const Category back = category.read(bytes, 2);
  EXPECT_EQ(back.id, 2);
  test::expectSameValues(back, c);  // categoryType empty, not PRODUIT

  const Layout<ModelCategoryEmbedded, false> model;
  const Bytes mb = model.write(ModelCategoryEmbedded{});
  model.expectAllNull(ModelCategoryEmbedded{}, mb);
  test::expectAllEmpty(model.read(mb, 77));  // the id handed in is ignored
}

TEST(CategoryStore, TypeIsLookedUpByExactConstantName) {
  const Layout<Category, true> category;
  const Bytes unite = category.write({.categoryType = CategoryType::UNITE});
  // The slot holds a three-byte little-endian offset. At that offset come a three-byte length,
  // here 5, and then the characters of the constant's name.
  const auto at = test::readLe(unite, category.slot("categoryType"), 3);
  EXPECT_EQ(test::readLe(unite, at, 3), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(unite.data() + at + 3), 5), "UNITE");
  EXPECT_EQ(category.read(unite).categoryType, CategoryType::UNITE);

  const Layout<ModelCategoryEmbedded, false> model;
  for (const char* stored : {"unite", "UNITES", "Unite", ""}) {
    Bytes b = category.write({.titre = stored, .categoryType = CategoryType::UNITE});
    // The type's slot is redirected to the titre text, which puts a name no constant has where the
    // type is read. With "unite" the object was written as UNITE, yet it must read back with no
    // type, neither matched loosely nor replaced by a default.
    category.pointAt(b, "categoryType", "titre");
    EXPECT_FALSE(category.read(b).categoryType) << stored;
    EXPECT_FALSE(category.prop<record::Opt<CategoryType>>(b, "categoryType")) << stored;

    Bytes mb = model.write({.titre = stored, .categoryType = CategoryType::UNITE});
    model.pointAt(mb, "categoryType", "titre");
    EXPECT_FALSE(model.read(mb).categoryType) << stored;
  }
}

// Null has no flag of its own in a Long: one reserved value stands for it. A count equal to
// kNullLong therefore comes back empty, while 0 stays a real count.
TEST(CategoryStore, CountsKeepZeroAndReadTheNullMarkerAsEmpty) {
  const Layout<Category, true> category;
  const Category back =
      category.read(category.write({.qteItem = 0, .maxItem = objectdb::kNullLong}));
  EXPECT_EQ(back.qteItem, 0);
  EXPECT_FALSE(back.maxItem);
}

TEST(CategoryStore, SizeEstimatesAreSharedWithTheModel) {
  const Layout<Category, true> category;
  const Category c{
      .apiObjetId = std::string(40, 'x'), .titre = "Unite", .categoryType = CategoryType::SERVICE};
  // Each text adds 3 bytes plus 3 per character to the static size: 3 + 40 * 3 = 123 for
  // apiObjetId, 18 for "Unite" and 24 for SERVICE, 165 in all.
  EXPECT_EQ(_categoryEstimateSize(c, category.table, category.embedded),
            category.staticSize() + 165);
  const Layout<ModelCategoryEmbedded, false> model;
  // Going through the map gives the model the same values as the category, so both estimates must
  // add the same 165.
  const auto m = record::fromMap<ModelCategoryEmbedded>(record::toMap(c));
  EXPECT_EQ(_modelCategoryEmbeddedEstimateSize(m, model.table, model.embedded),
            model.staticSize() + 165);
  const ModelCategoryEmbedded small{.apiObjetId = "abc",
                                    .titre = "\xC3\xA9",  // é
                                    .categoryType = CategoryType::PRODUIT};
  // The accented letter counts as one character although it takes two bytes in UTF-8: 12 for
  // "abc", 6 for the letter and 24 for PRODUIT make 42.
  EXPECT_EQ(model.estimate(small), model.staticSize() + 42);
  EXPECT_EQ(model.estimate({.categoryType = CategoryType::UNITE}), model.staticSize() + 18);
}

TEST(CategoryStore, SinglePropertyReads) {
  const Layout<Category, true> category;
  const Category c = fullCategory<false>();
  const Bytes bytes = category.write(c);
  // The hash is not a field of the sample but computed from it when writing. It comes back as a
  // plain integer, not an optional, and any_cast throws if the held type differs.
  EXPECT_EQ(std::any_cast<std::int64_t>(category.prop(bytes, 5)), record::hashCode(c));
  EXPECT_EQ(std::any_cast<record::Opt<CategoryType>>(category.prop(bytes, 1)),
            CategoryType::SERVICE);
  EXPECT_EQ(
      std::any_cast<record::Opt<DateTime>>(category.prop(bytes, 10))->microsecondsSinceEpoch(), 0);
  category.expectUnknownPropertiesAtBothEnds(bytes);  // -1 and 11

  const Layout<ModelCategoryEmbedded, false> model;
  const ModelCategoryEmbedded m = fullCategory<true>();
  const Bytes mb = model.write(m);
  EXPECT_EQ(std::any_cast<record::Opt<std::int64_t>>(model.prop(mb, 6)), 8);
  EXPECT_EQ(std::any_cast<record::Opt<std::int64_t>>(model.prop(mb, 7)), -5);  // maxItem
  model.expectUnknownPropertiesAtBothEnds(mb);                                 // -1 and 12
}

TEST(CategoryStore, OlderObjectsReadLaterPropertiesAsNull) {
  // The names listed are the properties that writeOlder leaves out, as if the object had been
  // stored before they existed.
  const Layout<Category, true> category({"categoryType", "maxItem", "hashCode"});
  const Category c = fullCategory<false>();
  const Bytes older = category.writeOlder(c);
  const Category back = category.read(older, 8);
  EXPECT_FALSE(back.categoryType);
  EXPECT_FALSE(back.maxItem);
  EXPECT_EQ(back.qteItem, 0);
  EXPECT_EQ(back.titre, "Boissons");
  // Having no optional to leave empty, the hash reports its absence as the null marker itself.
  EXPECT_EQ(std::any_cast<std::int64_t>(category.prop(older, 5)), objectdb::kNullLong);
}

TEST(CategoryStore, DamagedObjectsAreRefused) {
  const Layout<Category, true> category;
  // The full sample has texts behind offsets, so a shortened copy can hold an offset that points
  // past its end.
  const Bytes bytes = category.write(fullCategory<false>());
  category.expectEveryPrefixRefused(bytes);
  category.expectDamageContained(bytes);
}

}  // namespace
}  // namespace zelvora
