// Stored layout of attendance records.
#include <gtest/gtest.h>

#include <limits>

#include "domain/store/presence_schema.h"
#include "people_store_support.h"
#include "support/tz.h"

namespace zelvora {
namespace {

using objectdb::IndexType;
using objectdb::StoredType;
using test::Bytes;
using test::Layout;

// Every property gets a value, so a round trip that drops or swaps a field shows up. Several
// values sit at an edge: heureCumuleDuMois 0.0 and the empty checkOutAdresse must not turn into
// null, heureAbsence is negative, and deleteAt in 1960 gives a negative count of microseconds
// since the epoch. checkInAt and checkOutAt are built in local time, so call this only after the
// test has set its time zone.
Presence fullPresence() {
  return Presence{.id = 40,
                  .apiObjetId = "pr-40",
                  .structureId = 3,
                  .userAccountId = 7,
                  .dayId = 20240603,
                  .heureCumuleDuJour = 7.75,
                  .heureCumuleDuMois = 0.0,
                  .heureAbsence = -1.5,
                  .checkInAdresse = "Akwa, Douala",
                  .checkOutAdresse = "",
                  .currentAdresse = "Bonapriso",
                  .currentLatitude = 4.0511,
                  .currentLongitude = 9.7679,
                  .checkInAt = DateTime::local(2024, 6, 3, 8, 0, 0, 0, 1),
                  .checkOutAt = DateTime::local(2024, 6, 3, 17, 30),
                  .createAt = DateTime::utc(2024, 6, 3, 7, 59, 59, 999, 999),
                  .updateAt = DateTime::utc(2024, 6, 3, 16, 30),
                  .deleteAt = DateTime::utc(1960, 2, 29)};
}

TEST(PresenceStore, Schema) {
  // The expected list is sorted by name, and a property's position in it is the id used for single
  // reads, which makes hashCode number 11. The record's id is absent because it is the object's
  // key, while hashCode is stored although fullPresence never sets it.
  const auto& s = PresenceSchema();
  EXPECT_EQ(s.name, "Presence");
  EXPECT_EQ(s.id, -6670665906922033606);
  test::expectProperties(s.properties,
                         {{"apiObjetId", StoredType::String},
                          {"checkInAdresse", StoredType::String},
                          {"checkInAt", StoredType::DateTime},
                          {"checkOutAdresse", StoredType::String},
                          {"checkOutAt", StoredType::DateTime},
                          {"createAt", StoredType::DateTime},
                          {"currentAdresse", StoredType::String},
                          {"currentLatitude", StoredType::Double},
                          {"currentLongitude", StoredType::Double},
                          {"dayId", StoredType::Long},
                          {"deleteAt", StoredType::DateTime},
                          {"hashCode", StoredType::Long},
                          {"heureAbsence", StoredType::Double},
                          {"heureCumuleDuJour", StoredType::Double},
                          {"heureCumuleDuMois", StoredType::Double},
                          {"structureId", StoredType::Long},
                          {"updateAt", StoredType::DateTime},
                          {"userAccountId", StoredType::Long}},
                         "Presence");
  // The size is asserted rather than expected, since the next checks index into the vector.
  ASSERT_EQ(s.indexes.size(), 2u);
  test::expectIndex(s.indexes[0], "structureId", "structureId", IndexType::Value, false, false,
                    6204730021891567339);
  test::expectIndex(s.indexes[1], "userAccountId", "userAccountId", IndexType::Value, false, false,
                    8070581931391029662);
  EXPECT_TRUE(s.embeddedSchemas.empty());
}

TEST(PresenceStore, RoundTripsUnderTwoZones) {
  for (const char* zone : {"UTC", "America/New_York"}) {
    test::ScopedTz tz(zone);
    const Layout<Presence, true> presence;
    // Built inside the loop, after ScopedTz, because DateTime::local depends on the zone in force.
    // In New York 08:00 on 3 June is 12:00 UTC, so the two passes store different instants.
    const Presence p = fullPresence();
    // The key is not among the bytes, so 40 has to be handed in again for the id to match.
    const Presence back = presence.read(presence.write(p), 40);
    test::expectSameValues(back, p);
    // 08:00 local time comes back as the same instant, to the microsecond, in local time.
    EXPECT_EQ(back.checkInAt->microsecondsSinceEpoch(), p.checkInAt->microsecondsSinceEpoch());
    EXPECT_FALSE(back.checkInAt->isUtc());
    EXPECT_EQ(back.checkInAt->fields().hour, 8);
  }
}

TEST(PresenceStore, LocalAndUtcValuesOfOneInstantStoreTheSameBytes) {
  test::ScopedTz tz("Asia/Kolkata");
  const Layout<Presence, true> presence;
  const DateTime local = DateTime::local(2024, 6, 3, 8, 0, 0, 0, 1);
  const auto slot = presence.slot("checkInAt");
  // Kolkata is 5:30 ahead of UTC, so 08:00 local is 02:30 UTC. Both forms must store
  // 1717381800000001, the microseconds since the epoch with the final 1 coming from the
  // microsecond argument. The UTC flag is therefore lost on writing.
  EXPECT_EQ(test::readLe(presence.write({.checkInAt = local}), slot, 8),
            test::readLe(presence.write({.checkInAt = local.toUtc()}), slot, 8));
  EXPECT_EQ(test::readLe(presence.write({.checkInAt = local}), slot, 8),
            std::uint64_t(local.microsecondsSinceEpoch()));
}

TEST(PresenceStore, EmptyRecordAndNullMarkers) {
  const Layout<Presence, true> presence;
  const Presence empty{.id = 9};
  const Bytes bytes = presence.write(empty);
  presence.expectAllNull(empty, bytes);
  test::expectSameValues(presence.read(bytes, 9), empty);  // no default position on reading

  // Null has no flag of its own in these slots: a long uses kNullLong and a double uses NaN.
  // Writing either marker as a value therefore reads back as null, while 0.0 stays a real value.
  const auto nan = std::numeric_limits<double>::quiet_NaN();
  const Presence back = presence.read(
      presence.write({.dayId = objectdb::kNullLong, .heureAbsence = nan, .currentLatitude = 0.0}));
  EXPECT_FALSE(back.dayId);
  EXPECT_FALSE(back.heureAbsence);
  EXPECT_EQ(back.currentLatitude, 0.0);
}

TEST(PresenceStore, SizeEstimate) {
  const Layout<Presence, true> presence;
  // Numbers live wholly in the static section, so setting them adds nothing to the estimate.
  EXPECT_EQ(presence.estimate({.dayId = 1, .currentLatitude = 2}), presence.staticSize());
  // A text is estimated at 3 bytes for its length plus 3 for each letter: 3 + 40 * 3 = 123 and 3 +
  // 20 * 3 = 63.
  const Presence p{.apiObjetId = std::string(40, 'p'), .checkInAdresse = std::string(20, 'a')};
  EXPECT_EQ(_presenceEstimateSize(p, presence.table, presence.embedded),
            presence.staticSize() + 123 + 63);
}

TEST(PresenceStore, SinglePropertyReadsAndOlderObjects) {
  // The names given here are the properties that objects from writeOlder lack.
  const Layout<Presence, true> presence({"userAccountId", "heureAbsence", "hashCode"});
  const Presence p = fullPresence();
  const Bytes bytes = presence.write(p);
  // Property 11 is computed from the record when it is written, and comes back as a plain int64
  // rather than an optional, so the any_cast must name that exact type.
  EXPECT_EQ(std::any_cast<std::int64_t>(presence.prop(bytes, 11)), record::hashCode(p));
  EXPECT_EQ(presence.prop<record::Opt<double>>(bytes, "currentLongitude"), 9.7679);
  presence.expectUnknownPropertiesAtBothEnds(bytes);  // -1 and 18

  const Bytes older = presence.writeOlder(p);
  const Presence back = presence.read(older, 40);
  // Properties the older object lacks read as null, and the others keep their values. hashCode has
  // no optional form, so its absence shows as kNullLong.
  EXPECT_FALSE(back.userAccountId);
  EXPECT_FALSE(back.heureAbsence);
  EXPECT_EQ(back.dayId, 20240603);
  EXPECT_EQ(std::any_cast<std::int64_t>(presence.prop(older, 11)), objectdb::kNullLong);
}

TEST(PresenceStore, DamagedObjectsAreRefused) {
  const Layout<Presence, true> presence;
  // A filled record puts texts behind the static section, so the checks cover more than fixed
  // slots.
  const Bytes bytes = presence.write(fullPresence());
  presence.expectEveryPrefixRefused(bytes);
  presence.expectDamageContained(bytes);
}

}  // namespace
}  // namespace zelvora
