// Stored layouts of user accounts and of the account snapshot.
#include <gtest/gtest.h>

#include "domain/store/user_account_schema.h"
#include "people_store_support.h"
#include "support/tz.h"

namespace zelvora {
namespace {

using objectdb::IndexType;
using objectdb::StoredType;
using test::Bytes;
using test::Layout;

// Builds an account with a value in every field, as the stored record (Embedded false) or as the
// snapshot (Embedded true). The tests below write it and compare what comes back, so several
// values sit at an edge: empty texts, false flags, a microsecond, a time before 1970 and texts
// beyond ASCII.
template <bool Embedded>
UserAccountT<Embedded> fullAccount() {
  UserAccountT<Embedded> a;
  a.id = 7;
  a.apiObjetId = "acc-1";
  a.phone = "+237699001122";
  a.structureId = 3;
  // The literal is split because a hex escape takes every hex digit that follows it: written in
  // one piece, \xAF would also swallow the c and the a of "cha".
  a.firstName =
      "A\xC3\xAF"
      "cha";                               // Aïcha
  a.lastName = "Mbarga \xF0\x9F\x98\x80";  // an emoji: 4 bytes, 2 UTF-16 units
  a.profileImage = "https://img.example/7.png";
  a.role = UserRole::COMPTABLE;
  // An empty text is a value of its own, different from a field that is not set.
  a.color = "";
  // A single microsecond, which would be lost if times were kept to the millisecond.
  a.deleteAt = DateTime::utc(2024, 5, 1, 10, 0, 0, 0, 1);
  a.createAt = DateTime::local(2023, 12, 31, 23, 59, 59, 999, 999);
  a.updateAt = DateTime::utc(2024, 6, 30, 22, 30);
  a.lastConnectedAt = DateTime::local(2024, 3, 31, 2, 30);
  a.password = "secret";
  a.accountNonExpired = true;
  a.accountNonLocked = false;
  a.credentialsNonExpired = true;
  a.enabled = false;
  a.phoneVerifiedAt = DateTime::utc(1969, 7, 20, 20, 17, 40);  // before the epoch
  a.accessToken = "token";
  a.refreshToken = "";
  a.checkInAt = DateTime::local(2024, 6, 3, 8, 0);
  a.checkOutAt = DateTime::local(2024, 6, 3, 17, 45, 12, 345, 678);
  // Zero, a negative number and the marker for a null long are ordinary elements here; the list
  // has to give them back as they were put in.
  a.structureListIds = std::make_shared<std::vector<std::int64_t>>(
      std::vector<std::int64_t>{3, 0, -1, objectdb::kNullLong});
  // The snapshot's schema has no currentAddress, so this assignment is compiled for the stored
  // record only.
  if constexpr (!Embedded) a.currentAddress = "Rue 1.234, Douala";
  return a;
}

// Pins the layout that existing files depend on: names, ids, property order and types, and
// indexes. The order counts because properties are also read by position: hashCode is number 13 in
// the account but 12 in the snapshot, which lacks currentAddress before it and has id after it.
TEST(UserAccountStore, Schemas) {
  const auto& s = UserAccountSchema();
  EXPECT_EQ(s.name, "UserAccount");
  EXPECT_EQ(s.id, 4436833819297478104);
  test::expectProperties(s.properties,
                         {{"accessToken", StoredType::String},
                          {"accountNonExpired", StoredType::Bool},
                          {"accountNonLocked", StoredType::Bool},
                          {"apiObjetId", StoredType::String},
                          {"checkInAt", StoredType::DateTime},
                          {"checkOutAt", StoredType::DateTime},
                          {"color", StoredType::String},
                          {"createAt", StoredType::DateTime},
                          {"credentialsNonExpired", StoredType::Bool},
                          {"currentAddress", StoredType::String},
                          {"deleteAt", StoredType::DateTime},
                          {"enabled", StoredType::Bool},
                          {"firstName", StoredType::String},
                          {"hashCode", StoredType::Long},
                          {"lastConnectedAt", StoredType::DateTime},
                          {"lastName", StoredType::String},
                          {"password", StoredType::String},
                          {"phone", StoredType::String},
                          {"phoneVerifiedAt", StoredType::DateTime},
                          {"profileImage", StoredType::String},
                          {"refreshToken", StoredType::String},
                          {"role", StoredType::String},
                          {"structureId", StoredType::Long},
                          {"structureListIds", StoredType::LongList},
                          {"updateAt", StoredType::DateTime}},
                         "UserAccount");
  // Position 21 is role. It is stored as text, so these constant names are themselves part of the
  // stored format, and renaming one would orphan the roles already written.
  EXPECT_EQ(s.properties[21].enumValues,
            (std::vector<std::string>{"MANAGER", "EMPLOYER", "COMPTABLE", "GERANT"}));
  ASSERT_EQ(s.indexes.size(), 2u);
  // The phone index carries a name unlike its property's, so both are checked.
  test::expectIndex(s.indexes[0], "Numero de telephone ou email", "phone", IndexType::Hash, true,
                    true, -3390842945319084702);
  test::expectIndex(s.indexes[1], "structureId", "structureId", IndexType::Value, false, false,
                    6204730021891567339);
  EXPECT_TRUE(s.embeddedSchemas.empty());

  // The snapshot lives inside another record and has no key of its own, which is why id is a
  // property here and not in the account's list.
  const auto& e = UserAccountEmbeddedSchema();
  EXPECT_EQ(e.name, "UserAccountEmbedded");
  EXPECT_EQ(e.id, 9199479985817004512);
  test::expectProperties(e.properties,
                         {{"accessToken", StoredType::String},
                          {"accountNonExpired", StoredType::Bool},
                          {"accountNonLocked", StoredType::Bool},
                          {"apiObjetId", StoredType::String},
                          {"checkInAt", StoredType::DateTime},
                          {"checkOutAt", StoredType::DateTime},
                          {"color", StoredType::String},
                          {"createAt", StoredType::DateTime},
                          {"credentialsNonExpired", StoredType::Bool},
                          {"deleteAt", StoredType::DateTime},
                          {"enabled", StoredType::Bool},
                          {"firstName", StoredType::String},
                          {"hashCode", StoredType::Long},
                          {"id", StoredType::Long},
                          {"lastConnectedAt", StoredType::DateTime},
                          {"lastName", StoredType::String},
                          {"password", StoredType::String},
                          {"phone", StoredType::String},
                          {"phoneVerifiedAt", StoredType::DateTime},
                          {"profileImage", StoredType::String},
                          {"refreshToken", StoredType::String},
                          {"role", StoredType::String},
                          {"structureId", StoredType::Long},
                          {"structureListIds", StoredType::LongList},
                          {"updateAt", StoredType::DateTime}},
                         "UserAccountEmbedded");
}

// Local times depend on the process's zone, so the trip is made once where local time equals UTC
// and once where it is hours away. The zone is set before the account is built, because
// fullAccount makes local times too.
TEST(UserAccountStore, RoundTripsUnderTwoZones) {
  for (const char* zone : {"UTC", "America/New_York"}) {
    test::ScopedTz tz(zone);
    const Layout<UserAccount, true> account;
    const UserAccount a = fullAccount<false>();
    // The account's bytes do not hold its id, so the reader is handed 7 from outside; the snapshot
    // below needs no such argument.
    UserAccount back = account.read(account.write(a), 7);
    test::expectSameValues(back, a);
    EXPECT_EQ(back.currentAddress, a.currentAddress);  // held by the database only
    // createAt was built as a local time and has to come back as one, even when the zone is UTC
    // and the two show the same clock.
    EXPECT_FALSE(back.createAt->isUtc());

    const Layout<UserAccountEmbedded, false> copy;
    const UserAccountEmbedded e = fullAccount<true>();
    test::expectSameValues(copy.read(copy.write(e)), e);
  }
}

// With no field set, each property must be stored as null and read back as null, not as an empty
// text, zero or false. The account's id of 5 comes back only because it is handed to read.
TEST(UserAccountStore, EmptyAccountsAndKeys) {
  const Layout<UserAccount, true> account;
  const UserAccount a{.id = 5};
  const Bytes bytes = account.write(a);
  account.expectAllNull(a, bytes);
  const UserAccount back = account.read(bytes, 5);
  EXPECT_EQ(back.id, 5);
  test::expectSameValues(back, a);
  // A record without an id asks the database to number it.
  EXPECT_EQ(_userAccountGetId(UserAccount{}), objectdb::kAutoIncrement);
  EXPECT_TRUE(_userAccountGetLinks(a).empty());

  const Layout<UserAccountEmbedded, false> copy;
  const Bytes empty = copy.write(UserAccountEmbedded{});
  copy.expectAllNull(UserAccountEmbedded{}, empty);
  test::expectAllEmpty(copy.read(empty));
  // The snapshot keeps its source's id as a property, whatever id it is handed.
  EXPECT_EQ(copy.read(copy.write(UserAccountEmbedded{.id = 12}), 99).id, 12);
}

// The stored text must equal a constant's name exactly; anything else reads as no role, both
// through the whole object and through the single property, and never as an error.
TEST(UserAccountStore, RoleIsLookedUpByExactConstantName) {
  const Layout<UserAccount, true> account;
  Bytes bytes = account.write({.firstName = "GERANT", .role = UserRole::GERANT});
  EXPECT_EQ(account.read(bytes).role, UserRole::GERANT);
  EXPECT_EQ(account.prop<record::Opt<UserRole>>(bytes, "role"), UserRole::GERANT);

  // The writer takes only a real role, so a bad text cannot be written directly. It goes into
  // firstName instead, and the role's slot is then pointed at that text. The reader finds "gerant"
  // where MANAGER was, and must not fall back to either.
  for (const char* stored : {"gerant", "Gerant(e)", "GERANTE", " GERANT", ""}) {
    const Layout<UserAccountEmbedded, false> copy;
    Bytes b = copy.write({.firstName = stored, .role = UserRole::MANAGER});
    copy.pointAt(b, "role", "firstName");
    EXPECT_FALSE(copy.read(b).role) << stored;
    EXPECT_FALSE(copy.prop<record::Opt<UserRole>>(b, "role")) << stored;
  }
}

TEST(UserAccountStore, StructureListIdsKeepNullEmptyAndStoredValues) {
  const Layout<UserAccount, true> account;
  using Ids = std::vector<std::int64_t>;
  // No list, an empty list, plain values, and a list whose one element is the null marker: four
  // cases that must stay distinct once stored.
  for (const auto& ids :
       {record::IntList(), std::make_shared<Ids>(), std::make_shared<Ids>(Ids{5, -1}),
        std::make_shared<Ids>(Ids{objectdb::kNullLong})}) {
    const auto back = account.read(account.write({.structureListIds = ids})).structureListIds;
    // This has to stop the test, since a list lost in storage would be dereferenced as a null
    // pointer just below.
    ASSERT_EQ(back == nullptr, ids == nullptr);
    if (ids) {
      EXPECT_EQ(*back, *ids);
    }
  }
}

// The snapshot is made by way of a map, and the three credentials have to be dropped on that way
// while the other values, such as id and phone, come across.
TEST(UserAccountStore, CopyMadeFromAnAccountStoresNoCredentials) {
  const UserAccount a = fullAccount<false>();
  const auto copy = record::fromMap<UserAccountEmbedded>(record::toMap(a));
  const Layout<UserAccountEmbedded, false> layout;
  const Bytes bytes = layout.write(copy);
  // Looks at the raw slots as well as at the reader's answer: a slot holds a three-byte offset to
  // its text, and zero means that no text was written at all.
  for (const char* credential : {"password", "accessToken", "refreshToken"}) {
    EXPECT_EQ(test::readLe(bytes, layout.slot(credential), 3), 0u) << credential;
  }
  const UserAccountEmbedded back = layout.read(bytes);
  EXPECT_FALSE(back.password);
  EXPECT_FALSE(back.accessToken);
  EXPECT_FALSE(back.refreshToken);
  EXPECT_EQ(back.id, 7);
  EXPECT_EQ(back.phone, a.phone);
}

TEST(UserAccountStore, SizeEstimates) {
  const Layout<UserAccount, true> account;
  const UserAccount a{.firstName = "abc",
                      .role = UserRole::MANAGER,
                      .structureListIds = std::make_shared<std::vector<std::int64_t>>(2)};
  // The 55 bytes add up as three length bytes per value plus its content, counting three bytes per
  // letter: "abc" takes 3 + 9 = 12, "MANAGER" 3 + 21 = 24, and two longs 3 + 16 = 19.
  EXPECT_EQ(account.estimate(a), account.staticSize() + 55);
  UserAccount withAddress = a;
  withAddress.currentAddress = "ab";
  // The address "ab" adds 3 + 2 × 3 = 9.
  EXPECT_EQ(account.estimate(withAddress), account.staticSize() + 55 + 9);

  const Layout<UserAccountEmbedded, false> copy;
  const auto e = record::fromMap<UserAccountEmbedded>(record::toMap(a));
  EXPECT_EQ(_userAccountEmbeddedEstimateSize(e, copy.table, copy.embedded), copy.staticSize() + 55);
  // Never below the stored length, non-ASCII texts included.
  const auto full = fullAccount<true>();
  // A buffer sized from the estimate must hold the object. The emoji shows why units are enough to
  // count: two UTF-16 units at three bytes each allow 6, and it needs 4.
  EXPECT_GE(copy.estimate(full), static_cast<std::int64_t>(copy.write(full).size()));
}

TEST(UserAccountStore, SinglePropertyReads) {
  const Layout<UserAccount, true> account;
  const UserAccount a = fullAccount<false>();
  const Bytes bytes = account.write(a);
  // hashCode is computed from the record when it is written. The cast asks for a plain long and
  // throws on an optional, so it checks too that this property is not nullable, unlike those read
  // through Opt.
  EXPECT_EQ(std::any_cast<std::int64_t>(account.prop(bytes, 13)), record::hashCode(a));
  EXPECT_EQ(account.prop<record::Opt<std::string>>(bytes, "currentAddress"), a.currentAddress);
  EXPECT_EQ(account.prop<record::Opt<bool>>(bytes, "enabled"), false);
  account.expectUnknownPropertiesAtBothEnds(bytes);

  const Layout<UserAccountEmbedded, false> copy;
  const UserAccountEmbedded e = fullAccount<true>();
  const Bytes eb = copy.write(e);
  EXPECT_EQ(std::any_cast<std::int64_t>(copy.prop(eb, 12)), record::hashCode(e));
  EXPECT_EQ(copy.prop<record::Opt<std::int64_t>>(eb, "id"), 7);
  copy.expectUnknownPropertiesAtBothEnds(eb);
}

// The listed properties are treated as added after the object was written. Reading must give null
// for them and still find the older ones, so that a file from before the change stays usable.
TEST(UserAccountStore, OlderObjectsReadLaterPropertiesAsNull) {
  const Layout<UserAccount, true> account(
      {"currentAddress", "hashCode", "role", "structureListIds", "updateAt", "enabled"});
  const UserAccount a = fullAccount<false>();
  const Bytes older = account.writeOlder(a);
  // The first two bytes hold the object's static size, from which a reader can tell that later
  // slots are absent. Without this check the test could pass on an object that is not older.
  ASSERT_EQ(test::readLe(older, 0, 2), account.olderStaticSize);
  const UserAccount back = account.read(older, 7);
  EXPECT_FALSE(back.currentAddress);
  EXPECT_FALSE(back.role);
  EXPECT_FALSE(back.structureListIds);
  EXPECT_FALSE(back.updateAt);
  EXPECT_FALSE(back.enabled);
  EXPECT_EQ(back.firstName, a.firstName);
  EXPECT_EQ(back.structureId, a.structureId);
  // hashCode is not optional, so its absence shows as the null marker.
  EXPECT_EQ(std::any_cast<std::int64_t>(account.prop(older, 13)), objectdb::kNullLong);
}

// Text that is not valid UTF-8 is repaired on writing, so that reading, which refuses bad bytes,
// can still open the record.
TEST(UserAccountStore, TextsAreStoredAsValidUtf8) {
  const Layout<UserAccount, true> account;
  const UserAccount a{.firstName = "a\xED\xA0\x80z",           // a lone high surrogate
                      .lastName = "\xED\xA0\xBD\xED\xB8\x80",  // a pair encoded apart
                      .password = std::string("x\xFF", 2)};
  const Bytes bytes = account.write(a);
  // Repair can lengthen a text: the two bytes of the password become four, as \xFF turns into a
  // three-byte replacement character. The estimate has to cover that.
  EXPECT_LE(bytes.size(), static_cast<std::size_t>(account.estimate(a)));
  const UserAccount back = account.read(bytes);
  // The three bytes of the lone surrogate become one replacement character, not three.
  EXPECT_EQ(back.firstName, "a\xEF\xBF\xBDz");
  // The two halves are joined into the one character they stand for, in its proper four bytes.
  EXPECT_EQ(back.lastName, "\xF0\x9F\x98\x80");
  EXPECT_EQ(back.password, "x\xEF\xBF\xBD");
}

TEST(UserAccountStore, DamagedObjectsAreRefused) {
  const Layout<UserAccount, true> account;
  const Bytes bytes = account.write(fullAccount<false>());
  account.expectEveryPrefixRefused(bytes);
  Bytes badText = bytes;
  // The slot gives the text's offset and three length bytes come first, so at + 3 is the "a" of
  // "acc-1". The length stays right, and only the content is bad.
  const auto at = test::readLe(bytes, account.slot("apiObjetId"), 3);
  badText[at + 3] = std::byte{0xC0};  // not UTF-8
  EXPECT_THROW(account.read(badText), objectdb::FormatError);
}

}  // namespace
}  // namespace zelvora
