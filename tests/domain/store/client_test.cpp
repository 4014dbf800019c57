// Stored layouts of clients and of the client snapshot.
#include <gtest/gtest.h>

#include "domain/store/client_schema.h"
#include "people_store_support.h"
#include "support/tz.h"

namespace zelvora {
namespace {

using objectdb::IndexType;
using objectdb::StoredType;
using test::Bytes;
using test::Layout;

// Pins the stored form of client records and their embedded snapshots: property order,
// write-then-read round trips, empty records, the lookup of the client type and objects written
// without some properties. One template builds both types from the same values, so the tests can
// put either through a Layout and compare what comes back. The property numbers used in the later
// tests are positions in the alphabetical lists of the Schemas test, so adding or renaming a
// property can shift them.
template <bool Embedded>
ClientT<Embedded> fullClient() {
  // The values include a two-byte UTF-8 letter, an empty string as opposed to a null one, and a
  // date before 2000. createAt is a local time, so the instant it stands for depends on the zone
  // in force when this runs.
  return ClientT<Embedded>{.id = 21,
                           .apiObjetId = "cl-21",
                           .structureId = 3,
                           .nomComplet =
                               "Ma\xC3\xAF"
                               "mouna",
                           .email = "",
                           .telephone = "699001122",
                           .clientType = ClientType::REVENDEUR,
                           .createAt = DateTime::local(2024, 3, 31, 2, 30),
                           .updateAt = DateTime::utc(2024, 4, 1, 0, 0, 0, 0, 1),
                           .deleteAt = DateTime::utc(1999, 12, 31)};
}

TEST(ClientStore, Schemas) {
  const auto& s = ClientSchema();
  EXPECT_EQ(s.name, "Client");
  EXPECT_EQ(s.id, 1578245643436550370);
  test::expectProperties(s.properties,
                         {{"apiObjetId", StoredType::String},
                          {"clientType", StoredType::String},
                          {"createAt", StoredType::DateTime},
                          {"deleteAt", StoredType::DateTime},
                          {"email", StoredType::String},
                          {"hashCode", StoredType::Long},
                          {"nomComplet", StoredType::String},
                          {"structureId", StoredType::Long},
                          {"telephone", StoredType::String},
                          {"updateAt", StoredType::DateTime}},
                         "Client");
  ASSERT_EQ(s.indexes.size(), 1u);
  test::expectIndex(s.indexes[0], "structureId", "structureId", IndexType::Value, false, false,
                    6204730021891567339);

  const auto& e = ClientEmbeddedSchema();
  EXPECT_EQ(e.name, "ClientEmbedded");
  // The snapshot stores id as a property of its own, at position 6. nomComplet and what follows
  // therefore sit one place later than in the record: updateAt is 9 there and 10 here.
  test::expectProperties(e.properties,
                         {{"apiObjetId", StoredType::String},
                          {"clientType", StoredType::String},
                          {"createAt", StoredType::DateTime},
                          {"deleteAt", StoredType::DateTime},
                          {"email", StoredType::String},
                          {"hashCode", StoredType::Long},
                          {"id", StoredType::Long},
                          {"nomComplet", StoredType::String},
                          {"structureId", StoredType::Long},
                          {"telephone", StoredType::String},
                          {"updateAt", StoredType::DateTime}},
                         "ClientEmbedded");
  // Position 1 is clientType. It is stored as text, so these names are part of the stored form.
  EXPECT_EQ(e.properties[1].enumValues,
            (std::vector<std::string>{"REVENDEUR", "PARTICULIER", "ENTREPRISE"}));
}

TEST(ClientStore, RoundTripsUnderTwoZones) {
  for (const char* zone : {"UTC", "Asia/Kolkata"}) {
    // The zone has to be set before fullClient runs, because createAt is turned into an instant
    // under it.
    test::ScopedTz tz(zone);
    const Layout<Client, true> client;
    const Client c = fullClient<false>();
    // The record's bytes hold no id, so the reader is handed 21 and must put it back.
    test::expectSameValues(client.read(client.write(c), 21), c);
    const Layout<ClientEmbedded, false> copy;
    const ClientEmbedded e = fullClient<true>();
    test::expectSameValues(copy.read(copy.write(e)), e);
  }
}

TEST(ClientStore, EmptyRecordsAndSnapshotIds) {
  const Layout<Client, true> client;
  const Client empty{.id = 2};
  const Bytes bytes = client.write(empty);
  client.expectAllNull(empty, bytes);
  test::expectSameValues(client.read(bytes, 2), empty);

  const Layout<ClientEmbedded, false> copy;
  const Bytes eb = copy.write(ClientEmbedded{});
  copy.expectAllNull(ClientEmbedded{}, eb);  // the null long in property 6
  // The id passed to a snapshot read is not adopted: with none stored, the result stays null
  // instead of becoming 5.
  EXPECT_FALSE(copy.read(eb, 5).id);
  // The reverse case: the stored 21 wins over the 0 passed in.
  EXPECT_EQ(copy.read(copy.write({.id = 21}), 0).id, 21);
}

TEST(ClientStore, TypeIsLookedUpByExactConstantName) {
  const Layout<Client, true> client;
  for (const char* stored : {"particulier", "PARTICULIERS", "Particulier", ""}) {
    Bytes b = client.write({.nomComplet = stored, .clientType = ClientType::PARTICULIER});
    // Makes the clientType slot refer to the text stored for nomComplet, so the enum reader meets
    // a name that the writer could not produce from a ClientType. The object was written as
    // PARTICULIER, so a null result also shows that the redirect took effect.
    client.pointAt(b, "clientType", "nomComplet");
    EXPECT_FALSE(client.read(b).clientType) << stored;
  }
}

TEST(ClientStore, SinglePropertyReadsAndOlderObjects) {
  // The properties named here are the ones that writeOlder leaves out below.
  const Layout<Client, true> client({"clientType", "telephone", "hashCode"});
  const Client c = fullClient<false>();
  const Bytes bytes = client.write(c);
  // Position 5 is hashCode, which is computed from the record when it is written and can be read
  // back alone.
  EXPECT_EQ(std::any_cast<std::int64_t>(client.prop(bytes, 5)), record::hashCode(c));
  EXPECT_EQ(client.prop<record::Opt<ClientType>>(bytes, "clientType"), ClientType::REVENDEUR);
  client.expectUnknownPropertiesAtBothEnds(bytes);  // -1 and 10

  const Bytes older = client.writeOlder(c);
  const Client back = client.read(older, 21);
  EXPECT_FALSE(back.clientType);
  EXPECT_FALSE(back.telephone);
  EXPECT_EQ(back.nomComplet, c.nomComplet);
  // A missing hashCode reads as the null long, a plain integer, and not as an empty optional like
  // the other missing values.
  EXPECT_EQ(std::any_cast<std::int64_t>(client.prop(older, 5)), objectdb::kNullLong);

  const Layout<ClientEmbedded, false> copy;
  const ClientEmbedded e = fullClient<true>();
  const Bytes eb = copy.write(e);
  EXPECT_TRUE(
      std::any_cast<record::Opt<DateTime>>(copy.prop(eb, 10))->isAtSameMomentAs(*e.updateAt));
  copy.expectUnknownPropertiesAtBothEnds(eb);  // -1 and 11

  client.expectEveryPrefixRefused(bytes);
  client.expectDamageContained(bytes);
}

}  // namespace
}  // namespace zelvora
