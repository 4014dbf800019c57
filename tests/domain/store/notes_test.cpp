// Stored layout of notes with their author's and readers' account snapshots.
#include <gtest/gtest.h>

#include "domain/store/notes_schema.h"
#include "people_store_support.h"
#include "support/tz.h"

namespace zelvora {
namespace {

using objectdb::IndexType;
using objectdb::StoredType;
using test::Bytes;
using test::Layout;

using Accounts = std::vector<std::shared_ptr<UserAccountEmbedded>>;

// The copy goes through a map, so only the fields that UserAccountEmbedded has are carried over;
// the password, for example, is left behind.
std::shared_ptr<UserAccountEmbedded> snapshotOf(const UserAccount& a) {
  return std::make_shared<UserAccountEmbedded>(
      record::fromMap<UserAccountEmbedded>(record::toMap(a)));
}

// The password is set on purpose: a later test checks that the stored copy lacks it.
UserAccount author() {
  return UserAccount{.id = 7,
                     .phone = "699001122",
                     .structureId = 3,
                     .firstName = "Awa",
                     .role = UserRole::GERANT,
                     .updateAt = DateTime::utc(2024, 2, 1),
                     .password = "secret",
                     .accountNonLocked = true,
                     .structureListIds = std::make_shared<std::vector<std::int64_t>>(1, 3)};
}

Notes fullNote() {
  UserAccount reader = author();
  reader.id = 8;
  reader.firstName = "Paul";
  reader.role = std::nullopt;
  return Notes{.id = 12,
               .apiObjetId = "note-12",
               .structureId = 3,
               .note = R"([{"insert":"Acheter du fil \u00e9cru\n"}])",
               .userAccountId = 7,
               .userAccount = snapshotOf(author()),
               .userAccountIdsList = std::make_shared<std::vector<std::int64_t>>(
                   std::vector<std::int64_t>{8, objectdb::kNullLong}),
               .userAccountList =
                   std::make_shared<Accounts>(Accounts{snapshotOf(reader), snapshotOf(author())}),
               .createAt = DateTime::local(2024, 2, 1, 9, 30),
               .updateAt = DateTime::utc(2024, 2, 2, 10, 0, 0, 0, 3),
               .deleteAt = DateTime::utc(2024, 3, 1)};
}

TEST(NotesStore, Schema) {
  const auto& s = NotesSchema();
  EXPECT_EQ(s.name, "Notes");
  EXPECT_EQ(s.id, 1316144172548953035);
  // The properties are in name order and their position is the property id. The single property
  // reads further down use 3, 7, 9 and 10 from this list.
  test::expectProperties(s.properties,
                         {{"apiObjetId", StoredType::String},
                          {"createAt", StoredType::DateTime},
                          {"deleteAt", StoredType::DateTime},
                          {"hashCode", StoredType::Long},
                          {"note", StoredType::String},
                          {"structureId", StoredType::Long},
                          {"updateAt", StoredType::DateTime},
                          {"userAccount", StoredType::Object},
                          {"userAccountId", StoredType::Long},
                          {"userAccountIdsList", StoredType::LongList},
                          {"userAccountList", StoredType::ObjectList}},
                         "Notes");
  EXPECT_EQ(s.properties[7].target, "UserAccountEmbedded");
  EXPECT_EQ(s.properties[10].target, "UserAccountEmbedded");
  ASSERT_EQ(s.indexes.size(), 1u);
  test::expectIndex(s.indexes[0], "structureId", "structureId", IndexType::Value, false, false,
                    6204730021891567339);
  ASSERT_EQ(s.embeddedSchemas.size(), 1u);
  EXPECT_EQ(s.embeddedSchemas[0].name, "UserAccountEmbedded");
  EXPECT_EQ(s.embeddedSchemas[0].id, 9199479985817004512);
}

TEST(NotesStore, RoundTripsUnderTwoZones) {
  for (const char* zone : {"UTC", "America/New_York"}) {
    // Set before the note is built, because DateTime::local reads the current zone.
    test::ScopedTz tz(zone);
    const Layout<Notes, true> notes;
    const Notes n = fullNote();
    const Notes back = notes.read(notes.write(n), 12);
    test::expectSameValues(back, n);
    // updateAt was given in UTC but comes back as local time, even when the zone is UTC. Only the
    // instant is kept.
    EXPECT_FALSE(back.userAccount->updateAt->isUtc());
  }
}

TEST(NotesStore, NullAndEmptyLists) {
  const Layout<Notes, true> notes;
  const Notes empty{.id = 3};
  const Bytes bytes = notes.write(empty);
  notes.expectAllNull(empty, bytes);
  const Notes back = notes.read(bytes, 3);
  test::expectSameValues(back, empty);  // no author, no lists

  // An empty list is not the same as no list: both must come back present, with no elements.
  const Notes unshared{.userAccountIdsList = std::make_shared<std::vector<std::int64_t>>(),
                       .userAccountList = std::make_shared<Accounts>()};
  const Notes read = notes.read(notes.write(unshared));
  ASSERT_TRUE(read.userAccountIdsList);
  ASSERT_TRUE(read.userAccountList);
  EXPECT_TRUE(read.userAccountIdsList->empty());
  EXPECT_TRUE(read.userAccountList->empty());
}

TEST(NotesStore, IdsListBytes) {
  const Layout<Notes, true> notes;
  const Notes n{.userAccountIdsList =
                    std::make_shared<std::vector<std::int64_t>>(std::vector<std::int64_t>{3, 4})};
  const Bytes bytes = notes.write(n);
  // The slot holds a three-byte offset to the list, which is a three-byte count followed by eight
  // bytes for each id.
  const auto at = test::readLe(bytes, notes.slot("userAccountIdsList"), 3);
  EXPECT_EQ(test::readLe(bytes, at, 3), 2u);
  EXPECT_EQ(test::readLe(bytes, at + 3, 8), 3u);
  EXPECT_EQ(test::readLe(bytes, at + 11, 8), 4u);
  // 3 bytes of count and 2 * 8 of ids make 19. The list is the only value outside the static part,
  // so the record ends with it.
  EXPECT_EQ(bytes.size(), at + 19);
  EXPECT_EQ(*notes.read(bytes).userAccountIdsList, (std::vector<std::int64_t>{3, 4}));
}

TEST(NotesStore, NullEntryOfTheSharedUsersReadsAsAnEmptyAccount) {
  const Layout<Notes, true> notes;
  const Notes n{.userAccountList =
                    std::make_shared<Accounts>(Accounts{snapshotOf(author()), nullptr, nullptr})};
  const Bytes bytes = notes.write(n);
  // After the three-byte count comes one three-byte entry per element, so the entries are at +3,
  // +6 and +9. A null element has the entry 0.
  const auto at = test::readLe(bytes, notes.slot("userAccountList"), 3);
  EXPECT_EQ(test::readLe(bytes, at + 6, 3), 0u);  // the entry of the second element
  const auto list = notes.read(bytes).userAccountList;
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0]->firstName, "Awa");
  test::expectAllEmpty(*(*list)[1]);
  test::expectAllEmpty(*(*list)[2]);
  // Each null entry becomes an account object of its own, so changing one cannot change the other.
  EXPECT_NE((*list)[1], (*list)[2]);
}

TEST(NotesStore, AuthorAndSharedUserFromOneAccountAreStoredAlike) {
  const Layout<Notes, true> notes;
  const auto copy = snapshotOf(author());
  const Notes n{.userAccount = copy, .userAccountList = std::make_shared<Accounts>(Accounts{copy})};
  const Bytes bytes = notes.write(n);
  // The slot leads to a three-byte length, and the account itself starts right behind it.
  const auto object = test::readLe(bytes, notes.slot("userAccount"), 3);
  const auto length = test::readLe(bytes, object, 3);
  const auto list = test::readLe(bytes, notes.slot("userAccountList"), 3);
  // List entries hold the length plus one, which leaves 0 free to mean null.
  ASSERT_EQ(test::readLe(bytes, list + 3, 3), length + 1);
  const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(object + 3);
  // Skips the count and the single entry, 3 bytes each, to reach the first element.
  const auto element = bytes.begin() + static_cast<std::ptrdiff_t>(list + 6);
  // The bytes can match although the accounts lie in different places, because offsets inside an
  // embedded object count from its own start.
  EXPECT_TRUE(std::equal(first, first + static_cast<std::ptrdiff_t>(length), element));

  const Notes back = notes.read(bytes);
  test::expectSameValues(*back.userAccount, *back.userAccountList->front());
  test::expectSameValues(*back.userAccount, *copy);
  EXPECT_FALSE(back.userAccount->password);  // a copy carries no credentials
}

TEST(NotesStore, SizeEstimate) {
  const Layout<Notes, true> notes;
  const auto& table = notes.embedded["UserAccountEmbedded"];
  UserAccount other = author();
  other.lastName = "Ngo";
  const auto u1 = snapshotOf(author());
  const auto u2 = snapshotOf(other);
  const Notes n{.apiObjetId = std::string(40, 'n'),
                .note = std::string(100, 'x'),
                .userAccountIdsList = std::make_shared<std::vector<std::int64_t>>(3),
                .userAccountList = std::make_shared<Accounts>(Accounts{u1, u2})};
  const std::int64_t e1 = _userAccountEmbeddedEstimateSize(*u1, table, notes.embedded);
  const std::int64_t e2 = _userAccountEmbeddedEstimateSize(*u2, table, notes.embedded);
  // 462 is the sum of the note's own values. Texts count three bytes per character plus a
  // three-byte length: 3 + 40 * 3 = 123 and 3 + 100 * 3 = 303. The ids take 3 + 3 * 8 = 27, and
  // the account list 3 + 2 * 3 = 9 for its count and entries. The accounts themselves are e1 and
  // e2.
  EXPECT_EQ(_notesEstimateSize(n, notes.table, notes.embedded), notes.staticSize() + 462 + e1 + e2);
  Notes withAuthor = n;
  withAuthor.userAccount = u1;
  // A single embedded account adds its three-byte length to its own size.
  EXPECT_EQ(notes.estimate(withAuthor), notes.estimate(n) + 3 + e1);
}

TEST(NotesStore, SinglePropertyReadsAndOlderObjects) {
  // The names given here are the properties that writeOlder leaves out, to stand for objects
  // stored before those properties existed.
  const Layout<Notes, true> notes(
      {"userAccount", "userAccountIdsList", "userAccountList", "hashCode"});
  const Notes n = fullNote();
  const Bytes bytes = notes.write(n);
  // any_cast needs the exact type the codec returns and throws on another, so these lines check
  // the types as well as the values.
  EXPECT_EQ(*std::any_cast<record::IntList>(notes.prop(bytes, 9)), *n.userAccountIdsList);
  EXPECT_EQ(std::any_cast<record::Ref<UserAccountEmbedded>>(notes.prop(bytes, 7))->id, 7);
  EXPECT_EQ(std::any_cast<record::RefList<UserAccountEmbedded>>(notes.prop(bytes, 10))->size(), 2u);
  EXPECT_EQ(std::any_cast<std::int64_t>(notes.prop(bytes, 3)), record::hashCode(n));
  notes.expectUnknownPropertiesAtBothEnds(bytes);  // -1 and 11

  const Bytes older = notes.writeOlder(n);
  const Notes back = notes.read(older, 12);
  EXPECT_FALSE(back.userAccount);
  EXPECT_FALSE(back.userAccountIdsList);
  EXPECT_FALSE(back.userAccountList);
  EXPECT_EQ(back.note, n.note);
  // A missing whole number reads as the null marker, while missing objects and lists above read as
  // null pointers.
  EXPECT_EQ(std::any_cast<std::int64_t>(notes.prop(older, 3)), objectdb::kNullLong);
}

TEST(NotesStore, DamagedEmbeddedAccountFailsTheWholeNote) {
  const Layout<Notes, true> notes;
  const Bytes bytes = notes.write(fullNote());
  notes.expectEveryPrefixRefused(bytes);
  notes.expectDamageContained(bytes);

  // A text inside the author's snapshot that is not UTF-8.
  const Layout<UserAccountEmbedded, false> account;
  Bytes b = bytes;
  // The 3 steps over the length, so object is where the account's own offsets start from.
  const auto object = test::readLe(b, notes.slot("userAccount"), 3) + 3;
  const auto text = test::readLe(b, object + account.slot("firstName"), 3);
  // The text's offset is relative to the account, and another three bytes of length precede its
  // characters. This overwrites the first letter of "Awa" with 0xFF, a byte that never occurs in
  // UTF-8.
  b[object + text + 3] = std::byte{0xFF};
  EXPECT_THROW(notes.read(b), objectdb::FormatError);

  // An author whose length reaches past the note.
  b = bytes;
  // object - 3 is the length field of the account. Counted from object, the size of the whole note
  // must run past its end. The bytes were restored first, so this is the only damage.
  test::writeLe(b, object - 3, b.size(), 3);
  EXPECT_THROW(notes.read(b), objectdb::RangeError);
}

TEST(NotesStore, ANoteOverTheFormatLimitsIsRefusedAndNothingOfItsPutIsStored) {
  test::TempDb db({NotesSchema()});
  // Lengths are stored in three bytes, so the largest is 2^24 - 1 = 16777215; this text is one
  // longer. The valid note comes first, to show that it is not kept when a later one in the same
  // call is refused.
  std::vector<Notes> batch{{.note = "fine"}, {.note = std::string(std::size_t(1) << 24, 'a')}};
  EXPECT_THROW(db->collection<Notes>().putAll(batch), objectdb::LimitError);
  EXPECT_EQ(db->collection<Notes>().count(), 0u);
  db.put(Notes{.note = "after"});  // the database is still usable
  EXPECT_EQ(notes(*db).findAll().size(), 1u);
}

}  // namespace
}  // namespace zelvora
