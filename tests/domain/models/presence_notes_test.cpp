/*
 * Checks how presence, notes and notification records are read from JSON, written back, copied and
 * printed. The tests build a record or a Json value, pass it through the functions of namespace
 * record and compare the fields. fromJson returns an optional, which the tests dereference when
 * they expect a record, and throws RecordReadError for an unreadable value. Absent keys follow
 * rules that differ from field to field: a position gets a default, a list becomes an empty list,
 * and a flag or an embedded account stays empty. Where a test sets a zone, it does so before it
 * builds dates.
 */
#include <gtest/gtest.h>

#include "domain/models/notes.h"
#include "domain/models/notification_message.h"
#include "domain/models/presence.h"
#include "domain/models/user_account.h"
#include "support/tz.h"
#include "support/json_keys.h"

namespace zelvora {
namespace {

using test::keysOf;

TEST(PresenceTest, CurrentPositionDefaultsWhenMissingOrNull) {
  // Absent position keys read as "" and 0.0, so after a read a missing position cannot be told
  // from one at latitude 0 and longitude 0.
  const Presence empty = *record::fromJson<Presence>(Json::object());
  EXPECT_EQ(empty.currentAdresse, "");
  EXPECT_EQ(empty.currentLatitude, 0.0);
  EXPECT_EQ(empty.currentLongitude, 0.0);
  // Every other field stays empty.
  Presence expected;
  expected.currentAdresse = "";
  expected.currentLatitude = 0.0;
  expected.currentLongitude = 0.0;
  EXPECT_TRUE(empty == expected);

  // An explicit null counts like an absent key: the position fields still get their defaults,
  // while checkOutAdresse and heureAbsence stay empty instead of becoming "" or 0.0.
  const Presence nulls = *record::fromJson<Presence>(Json{{"currentAdresse", nullptr},
                                                          {"currentLatitude", nullptr},
                                                          {"currentLongitude", nullptr},
                                                          {"checkOutAdresse", nullptr},
                                                          {"heureAbsence", nullptr}});
  EXPECT_TRUE(nulls == expected);

  const Presence given = *record::fromJson<Presence>(
      Json{{"currentAdresse", "Rue 10"}, {"currentLatitude", 4.05}, {"currentLongitude", 9.7}});
  EXPECT_EQ(given.currentAdresse, "Rue 10");
  EXPECT_EQ(given.currentLatitude, 4.05);
  EXPECT_EQ(given.currentLongitude, 9.7);

  // A JSON null gives an empty optional and no error, so callers must test the result before
  // dereferencing it. An array is the wrong kind of value and throws.
  EXPECT_FALSE(record::fromJson<Presence>(Json(nullptr)));
  EXPECT_THROW(record::fromJson<Presence>(Json::array()), record::RecordReadError);
  // Text is not converted to a number here: "4.05" in quotes throws, while the bare 4.05 above is
  // read.
  EXPECT_THROW(record::fromJson<Presence>(Json{{"currentLatitude", "4.05"}}),
               record::RecordReadError);
}

TEST(PresenceTest, OwnJsonReadsBack) {
  // JSON holds a date as milliseconds, which carry no zone flag, and the date read back is local.
  // checkInAt is built with DateTime::local, so plain equality works for it below.
  test::ScopedTz tz("Africa/Douala");
  Presence p{.id = 4,
             .apiObjetId = "acc",
             .structureId = 2,
             .userAccountId = 7,
             .dayId = 19800,
             .heureCumuleDuJour = 7.5,
             .heureCumuleDuMois = 120.25,
             .heureAbsence = 1.0,
             .checkInAdresse = "Akwa",
             .currentLatitude = 4.0,
             .checkInAt = DateTime::local(2024, 3, 18, 8, 2)};
  const Json j = record::toJson(p);
  // Empty fields are written too, as null, so the count is 18 however few fields are set.
  EXPECT_EQ(keysOf(j).size(), 18u);
  EXPECT_EQ(j["currentLongitude"], nullptr);
  const Presence back = *record::fromJson<Presence>(j);
  EXPECT_EQ(back.checkInAt, p.checkInAt);
  EXPECT_EQ(back.heureCumuleDuMois, 120.25);
  EXPECT_EQ(back.currentLatitude, 4.0);
  // The position does not survive the round trip exactly: the longitude left empty in p is written
  // as null and comes back as 0.0, and the address comes back as "".
  EXPECT_EQ(back.currentLongitude, 0.0);
  EXPECT_EQ(back.currentAdresse, "");
}

TEST(PresenceTest, CopyWithKeepsWhatIsNotGiven) {
  const Presence p{.id = 4,
                   .userAccountId = 7,
                   .dayId = 19800,
                   .heureAbsence = 2.0,
                   .currentAdresse = "Akwa",
                   .currentLatitude = 4.0,
                   .updateAt = DateTime::utc(2024, 3, 18, 9),
                   .deleteAt = DateTime::utc(2024, 3, 19)};
  // with<> takes the member pointer as its template argument and the new value as its call
  // argument. Comparing with a changed copy of p checks in one step that no other field moved.
  const Presence moved = record::copyWith(p, record::with<&Presence::currentAdresse>("Bonapriso"));
  Presence expected = p;
  expected.currentAdresse = "Bonapriso";
  EXPECT_TRUE(moved == expected);

  // An empty value never clears a field.
  const Presence same =
      record::copyWith(p, record::with<&Presence::currentAdresse>(std::optional<std::string>{}),
                       record::with<&Presence::currentLatitude>(std::optional<double>{}));
  EXPECT_TRUE(same == p);

  // What saving the day's record hands back.
  const Presence saved =
      record::copyWith(p, record::with<&Presence::id>(9), record::with<&Presence::dayId>(19801),
                       record::with<&Presence::createAt>(DateTime::utc(2024)));
  EXPECT_EQ(saved.id, 9);
  EXPECT_EQ(saved.dayId, 19801);
  EXPECT_EQ(saved.createAt, DateTime::utc(2024));
  EXPECT_EQ(saved.heureAbsence, 2.0);
}

TEST(NotesTest, SharedIdsReadFromNumbersAndTexts) {
  // An id may be an integer or a text of digits, so [3, "4"] reads as 3 and 4. A fraction fails in
  // either form, 7.5 or "7.5", and a null element fails although a null in place of the whole list
  // reads as empty. One bad element fails the whole record: ["4", true] does not give a partial
  // list with 4.
  const struct {
    Json ids;
    std::optional<std::vector<std::int64_t>> expected;  // nullopt: unreadable
  } cases[] = {
      {Json::array({3, "4"}), std::vector<std::int64_t>{3, 4}},
      {Json::array({"12", 13}), std::vector<std::int64_t>{12, 13}},
      {Json::array(), std::vector<std::int64_t>{}},
      {nullptr, std::vector<std::int64_t>{}},
      {Json::array({nullptr}), std::nullopt},
      {Json::array({7.5}), std::nullopt},
      {Json::array({"7.5"}), std::nullopt},
      {Json::array({"sept"}), std::nullopt},
      {Json::array({""}), std::nullopt},
      {Json::array({"4", true}), std::nullopt},
      {"3,4", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ids.dump());
    // note is plain text that happens to look like JSON; it must come back as the string "[]" and
    // not be parsed.
    const Json j{{"id", 1}, {"userAccountIdsList", c.ids}, {"note", "[]"}};
    if (c.expected) {
      const Notes n = *record::fromJson<Notes>(j);
      ASSERT_TRUE(n.userAccountIdsList);
      EXPECT_EQ(*n.userAccountIdsList, *c.expected);
      EXPECT_EQ(n.id, 1);
      EXPECT_EQ(n.note, "[]");
    } else {
      EXPECT_THROW(record::fromJson<Notes>(j), record::RecordReadError);
    }
  }
  const Notes missing = *record::fromJson<Notes>(Json::object());
  ASSERT_TRUE(missing.userAccountIdsList);
  EXPECT_TRUE(missing.userAccountIdsList->empty());
  EXPECT_FALSE(record::fromJson<Notes>(Json(nullptr)));
}

TEST(NotesTest, SharedAccountsAndAuthor) {
  const Json account{{"id", 5}, {"firstName", "Ada"}, {"role", "GERANT"}};
  const Notes n = *record::fromJson<Notes>(
      Json{{"userAccount", account}, {"userAccountList", Json::array({account, nullptr})}});
  ASSERT_TRUE(n.userAccount);
  EXPECT_EQ(n.userAccount->firstName, "Ada");
  ASSERT_EQ(n.userAccountList->size(), 2u);
  EXPECT_EQ((*n.userAccountList)[0]->role, UserRole::GERANT);
  // A null element keeps its place as an account with every field empty, so list positions match
  // the JSON and the pointer can be dereferenced. It also escapes the rule, checked further down,
  // that a role must be given.
  EXPECT_TRUE(*(*n.userAccountList)[1] == UserAccountEmbedded{});

  // A single embedded account has no such default: an absent key leaves a null pointer.
  EXPECT_FALSE(record::fromJson<Notes>(Json::object())->userAccount);
  EXPECT_THROW(record::fromJson<Notes>(Json{{"userAccountList", Json::array({5})}}),
               record::RecordReadError);
  // The author's snapshot follows its own rules: role must be given.
  EXPECT_THROW(record::fromJson<Notes>(Json{{"userAccount", {{"id", 5}}}}),
               record::RecordReadError);
}

TEST(NotesTest, CopyWithSharesListsAndKeepsTheStructure) {
  UserAccount author{.id = 5,
                     .structureId = 2,
                     .firstName = "Ada",
                     .role = UserRole::MANAGER,
                     .password = "secret"};
  author.structureListIds =
      std::make_shared<std::vector<std::int64_t>>(std::vector<std::int64_t>{2, 3});
  Notes n{.id = 8, .structureId = 2, .note = "[{\"insert\":\"hi\\n\"}]", .userAccountId = 5};
  // The snapshot is made through the map form: toMap puts the account's values under their keys
  // and fromMap picks them up into the embedded type. The password does not come along, as checked
  // below.
  n.userAccount = std::make_shared<UserAccountEmbedded>(
      record::fromMap<UserAccountEmbedded>(record::toMap(author)));
  n.userAccountIdsList = std::make_shared<std::vector<std::int64_t>>(std::vector<std::int64_t>{6});
  n.userAccountList = std::make_shared<std::vector<std::shared_ptr<UserAccountEmbedded>>>();

  EXPECT_EQ(n.userAccount->id, 5);
  EXPECT_FALSE(n.userAccount->password);
  // This compares shared pointers, so it holds only while both accounts point to one list; a
  // change to that list would show in both.
  EXPECT_EQ(n.userAccount->structureListIds, author.structureListIds);

  const DateTime now = DateTime::local(2024, 5, 1, 10);
  const Notes kept = record::copyWith(n, record::with<&Notes::createAt>(now));
  EXPECT_EQ(kept.structureId, 2);
  EXPECT_EQ(kept.createAt, now);
  EXPECT_EQ(kept.id, 8);
  // These three checks compare pointers as well: copyWith makes a shallow copy and clones neither
  // the account nor the lists.
  EXPECT_EQ(kept.userAccount, n.userAccount);
  EXPECT_EQ(kept.userAccountIdsList, n.userAccountIdsList);
  EXPECT_EQ(kept.userAccountList, n.userAccountList);
  EXPECT_EQ(record::copyWith(n, record::with<&Notes::structureId>(3)).structureId, 3);

  // The note's own JSON reads back, the author's copy included.
  const Notes back = *record::fromJson<Notes>(record::toJson(kept));
  // Reading JSON builds new lists, so the contents are compared through the pointer; comparing
  // pointers as above would fail.
  EXPECT_EQ(*back.userAccountIdsList, std::vector<std::int64_t>{6});
  ASSERT_TRUE(back.userAccount);
  EXPECT_EQ(back.userAccount->id, 5);
  EXPECT_EQ(back.userAccount->role, UserRole::MANAGER);
  EXPECT_EQ(*back.userAccount->structureListIds, (std::vector<std::int64_t>{2, 3}));
}

TEST(NotificationMessageTest, FlagsStayEmptyAndDatesComeFirst) {
  const NotificationMessage empty = *record::fromJson<NotificationMessage>(Json::object());
  EXPECT_FALSE(empty.see);
  EXPECT_FALSE(empty.opened);
  EXPECT_THROW(record::fromJson<NotificationMessage>(Json{{"see", "false"}}),
               record::RecordReadError);

  test::ScopedTz tz("UTC");
  const NotificationMessage m{.id = 3,
                              .title = "Nouvelle tache",
                              .type = "USER_TO_USER",
                              .userId = 7,
                              .see = false,
                              .opened = false,
                              .route = "/planning",
                              .createAt = DateTime::utc(2024, 3, 5, 9, 7)};
  // Every field is printed, null when empty, with a comma after the last one too, hence the
  // closing ",}". deleteAt stands before createAt, as it does in the JSON keys below.
  EXPECT_EQ(record::toString(m),
            "NotificationMessage{ id: 3, apiObjetId: null, label: null, subtitle: null, "
            "title: Nouvelle tache, structureId: null, type: USER_TO_USER, userId: 7, "
            "senderId: null, see: false, opened: false, route: /planning, deleteAt: null, "
            "createAt: 2024-03-05 09:07:00.000Z, updateAt: null,}");
  const std::vector<std::string> keys{"id",       "apiObjetId",  "label",   "subtitle",
                                      "title",    "structureId", "type",    "userId",
                                      "senderId", "see",         "opened",  "route",
                                      "deleteAt", "createAt",    "updateAt"};
  EXPECT_EQ(keysOf(record::toJson(m)), keys);
  const NotificationMessage back = *record::fromJson<NotificationMessage>(record::toJson(m));
  EXPECT_EQ(back.see, false);
  // createAt was built as UTC, but the date read from milliseconds is local. Equality would count
  // that flag, so the instants are compared.
  EXPECT_TRUE(back.createAt->isAtSameMomentAs(*m.createAt));
}

}  // namespace
}  // namespace zelvora
