// Stored layouts of suppliers and of the supplier snapshot.
#include <gtest/gtest.h>

#include "domain/store/fourniseur_schema.h"
#include "people_store_support.h"
#include "support/tz.h"

namespace zelvora {
namespace {

using objectdb::IndexType;
using objectdb::StoredType;
using test::Bytes;
using test::Layout;

// Pins the stored form of supplier records and of their snapshots, and the conversion between the
// two. The tests build one filled supplier, turn it into a snapshot through the field map rather
// than by a second hand-written value, and send both through their Layouts. Property numbers are
// positions in the alphabetical lists of the Schemas test, and they differ between the two types
// from position 5 on, where the snapshot stores its id.
Fourniseur fullSupplier() {
  return Fourniseur{.id = 14,
                    .apiObjetId = "f-14",
                    .phone = "+237677001122",
                    .structureId = 3,
                    .nom = "Tissus du Littoral",
                    .adresse = "",
                    .profileImage = "https://img.example/f.png",
                    .deleteAt = DateTime::utc(2025, 6, 1),
                    .createAt = DateTime::local(2021, 11, 7, 1, 30),
                    .updateAt = DateTime::utc(2024, 8, 8, 8, 8, 8, 8, 8)};
}

TEST(FourniseurStore, Schemas) {
  const auto& s = FourniseurSchema();
  EXPECT_EQ(s.name, "Fourniseur");
  EXPECT_EQ(s.id, -7306413495210741411);
  test::expectProperties(s.properties,
                         {{"adresse", StoredType::String},
                          {"apiObjetId", StoredType::String},
                          {"createAt", StoredType::DateTime},
                          {"deleteAt", StoredType::DateTime},
                          {"hashCode", StoredType::Long},
                          {"nom", StoredType::String},
                          {"phone", StoredType::String},
                          {"profileImage", StoredType::String},
                          {"structureId", StoredType::Long},
                          {"updateAt", StoredType::DateTime}},
                         "Fourniseur");
  ASSERT_EQ(s.indexes.size(), 1u);
  // The same index id is expected of the client schema's structureId index, so it does not tell
  // the two collections apart.
  test::expectIndex(s.indexes[0], "structureId", "structureId", IndexType::Value, false, false,
                    6204730021891567339);
  EXPECT_TRUE(s.embeddedSchemas.empty());

  const auto& e = FourniseurEmbeddedSchema();
  EXPECT_EQ(e.name, "FourniseurEmbedded");
  EXPECT_EQ(e.id, -5108028865473114712);
  // With id at position 5, nom moves from 5 to 6 and updateAt from 9 to 10. hashCode stays at 4 in
  // both types.
  test::expectProperties(e.properties,
                         {{"adresse", StoredType::String},
                          {"apiObjetId", StoredType::String},
                          {"createAt", StoredType::DateTime},
                          {"deleteAt", StoredType::DateTime},
                          {"hashCode", StoredType::Long},
                          {"id", StoredType::Long},
                          {"nom", StoredType::String},
                          {"phone", StoredType::String},
                          {"profileImage", StoredType::String},
                          {"structureId", StoredType::Long},
                          {"updateAt", StoredType::DateTime}},
                         "FourniseurEmbedded");
}

TEST(FourniseurStore, RoundTripsUnderTwoZones) {
  for (const char* zone : {"UTC", "America/New_York"}) {
    // On 7 November 2021 New York clocks go back from 2:00 to 1:00, so the local 1:30 in createAt
    // happens twice there. The supplier is built inside the loop so that its instant is fixed
    // under the zone being tested.
    test::ScopedTz tz(zone);
    const Layout<Fourniseur, true> supplier;
    const Fourniseur f = fullSupplier();
    test::expectSameValues(supplier.read(supplier.write(f), 14), f);
    // A snapshot made from the supplier keeps its ten values, dates as the same instants.
    const Layout<FourniseurEmbedded, false> copy;
    // The map carries the id across as an ordinary value, which lets the snapshot store it.
    const auto e = record::fromMap<FourniseurEmbedded>(record::toMap(f));
    // Passing 0 shows that the 14 expected next comes from the stored bytes and not from the
    // argument.
    const FourniseurEmbedded back = copy.read(copy.write(e), 0);
    EXPECT_EQ(back.id, 14);
    // Converting back to a supplier allows a comparison with the original, covering both map
    // conversions as well as the stored bytes.
    test::expectSameValues(record::fromMap<Fourniseur>(record::toMap(back)), f);
  }
}

TEST(FourniseurStore, EmptyRecordsAndSnapshotIds) {
  const Layout<Fourniseur, true> supplier;
  const Fourniseur empty{.id = 14};
  const Bytes bytes = supplier.write(empty);
  supplier.expectAllNull(empty, bytes);
  test::expectSameValues(supplier.read(bytes, 14), empty);

  const Layout<FourniseurEmbedded, false> copy;
  const Bytes eb = copy.write(FourniseurEmbedded{});
  copy.expectAllNull(FourniseurEmbedded{}, eb);  // the null long in property 5
  // With no id stored, the 3 passed in must not fill the gap.
  EXPECT_FALSE(copy.read(eb, 3).id);
}

TEST(FourniseurStore, SinglePropertyReadsAndOlderObjects) {
  // Names what writeOlder omits. updateAt is the last property, while hashCode and profileImage
  // leave gaps in the middle, so nom between them must still be found.
  const Layout<Fourniseur, true> supplier({"profileImage", "updateAt", "hashCode"});
  const Fourniseur f = fullSupplier();
  const Bytes bytes = supplier.write(f);
  EXPECT_EQ(std::any_cast<std::int64_t>(supplier.prop(bytes, 4)), record::hashCode(f));
  supplier.expectUnknownPropertiesAtBothEnds(bytes);  // -1 and 10
  // Position 10 is valid for the snapshot but not for the supplier; 11 is past the end of both.
  EXPECT_THROW(supplier.prop(bytes, 11), objectdb::ObjectDbError);

  const Bytes older = supplier.writeOlder(f);
  const Fourniseur back = supplier.read(older, 14);
  EXPECT_FALSE(back.profileImage);
  EXPECT_FALSE(back.updateAt);
  EXPECT_EQ(back.nom, f.nom);
  // A missing hashCode comes back as the null long, since this property is read as a plain
  // integer.
  EXPECT_EQ(std::any_cast<std::int64_t>(supplier.prop(older, 4)), objectdb::kNullLong);

  const Layout<FourniseurEmbedded, false> copy;
  const auto e = record::fromMap<FourniseurEmbedded>(record::toMap(f));
  const Bytes eb = copy.write(e);
  // Compared with the supplier's own date, so the instant has to survive the map conversion as
  // well as the storage.
  EXPECT_TRUE(
      std::any_cast<record::Opt<DateTime>>(copy.prop(eb, 10))->isAtSameMomentAs(*f.updateAt));
  // Unlike hashCode, the id is read as an optional, so a missing one can be told apart without a
  // reserved number.
  EXPECT_EQ(std::any_cast<record::Opt<std::int64_t>>(copy.prop(eb, 5)), 14);
  copy.expectUnknownPropertiesAtBothEnds(eb);  // -1 and 11

  supplier.expectEveryPrefixRefused(bytes);
  supplier.expectDamageContained(bytes);
}

}  // namespace
}  // namespace zelvora
