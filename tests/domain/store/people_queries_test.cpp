// The organisation and people collections in a real database: the query
// operations the repositories run, indexes, keys and reopening.
#include <gtest/gtest.h>

#include <algorithm>

#include "domain/store/category_schema.h"
#include "domain/store/client_schema.h"
#include "domain/store/contact_us_config_schema.h"
#include "domain/store/fourniseur_schema.h"
#include "domain/store/notes_schema.h"
#include "domain/store/notification_message_schema.h"
#include "domain/store/presence_schema.h"
#include "domain/store/site_config_schema.h"
#include "domain/store/structure_schema.h"
#include "domain/store/user_account_schema.h"
#include "people_store_support.h"

namespace zelvora {
namespace {

// A site configuration has no id where clause and no sort; the contact record
// only its accessor.
template <class Q>
concept HasIdWhere = requires(const Q& q) {
  // The call only has to compile and is never run. A query type without the method makes the
  // concept false instead of breaking the build, which lets the shared checks branch on it.
  q.idEqualTo(1);
};
// Decides in the shared checks whether the result order can be asserted.
template <class Q>
concept HasSort = requires(const Q& q) {
  q.sortByUpdateAtDesc();
};
// Used by the assertions below only. The shared checks call deleteAtIsNull on each query type they
// get without asking first, so a collection lacking it cannot go through them.
template <class Q>
concept HasDeleteFilter = requires(const Q& q) {
  q.deleteAtIsNull();
};
// Structures fail this one, since they carry no structureId of their own.
template <class Q>
concept HasStructureFilter = requires(const Q& q) {
  q.structureIdEqualTo(1);
};

// The shared checks silently skip a block whose concept is false. Pinning the answers here keeps a
// renamed or lost method from quietly removing coverage for these types.
static_assert(!HasIdWhere<SiteConfigQuery> && !HasSort<SiteConfigQuery>);
static_assert(HasDeleteFilter<SiteConfigQuery> && HasStructureFilter<SiteConfigQuery>);
static_assert(!HasIdWhere<ContactUsConfigQuery> && !HasDeleteFilter<ContactUsConfigQuery> &&
              !HasStructureFilter<ContactUsConfigQuery> && !HasSort<ContactUsConfigQuery>);
static_assert(HasIdWhere<StructureQuery> && !HasStructureFilter<StructureQuery>);

// GoogleTest builds a new fixture for each test, so every test starts with an empty database and
// can reuse small ids such as 1 without meeting records of another test.
class PeopleQueriesTest : public ::testing::Test {
 protected:
  test::TempDb db_{{StructureSchema(), UserAccountSchema(), ClientSchema(), FourniseurSchema(),
                    CategorySchema(), NotesSchema(), PresenceSchema(), NotificationMessageSchema(),
                    ContactUsConfigSchema(), SiteConfigSchema()}};
};

// Keeps the order of the query result, so callers can check sorting with it.
template <class R>
std::vector<std::int64_t> queriedIdsOf(const std::vector<R>& records) {
  std::vector<std::int64_t> ids;
  // A record that came back without its key shows as -1 and fails the comparison, rather than
  // dropping out of the list.
  for (const auto& r : records) ids.push_back(r.id.value_or(-1));
  return ids;
}

// Six records: three live ones of structure 10 changed in January, March and
// February, a deleted one of 10, one of 11, and one without structure or change.
template <class R>
void putCommonSet(test::TempDb& db) {
  struct Row {
    std::int64_t id;
    std::optional<std::int64_t> structureId;
    std::optional<DateTime> updateAt, deleteAt;
  };
  // The change dates deliberately do not follow the ids, so a sort by date cannot be mistaken for
  // insertion order.
  const Row rows[] = {
      {1, 10, DateTime::utc(2024, 1, 1), std::nullopt},
      {2, 10, DateTime::utc(2024, 3, 1), std::nullopt},
      {3, 10, DateTime::utc(2024, 2, 1), std::nullopt},
      {4, 10, DateTime::utc(2024, 4, 1), DateTime::utc(2024, 4, 1)},
      {5, 11, DateTime::utc(2024, 5, 1), std::nullopt},
      {6, std::nullopt, std::nullopt, std::nullopt},
  };
  std::vector<R> records;
  for (const Row& row : rows) {
    R r{};
    r.id = row.id;
    // Compiled out for Structure, which has no such member; its six records then differ only by id
    // and dates.
    if constexpr (requires { r.structureId; }) r.structureId = row.structureId;
    r.updateAt = row.updateAt;
    r.deleteAt = row.deleteAt;
    records.push_back(r);
  }
  db->template collection<R>().putAll(records);
}

// Runs the same checks on any collection; the accessor's return type gives Q, and the concepts
// choose the blocks that apply to it. The collection must be empty beforehand, since the counts
// below are exact.
template <class R, class Q>
void checkCommonOperations(test::TempDb& db, Q (*accessor)(objectdb::ObjectDb&)) {
  // Puts the class name in each failure message, as all types share these lines.
  SCOPED_TRACE(std::string(R::kClassName));
  putCommonSet<R>(db);
  const Q all = accessor(*db);
  if constexpr (HasIdWhere<Q>) {
    // Neither 0 nor 99 is a stored key, and neither may act as a wildcard.
    EXPECT_TRUE(all.idEqualTo(0).findAll().empty());
    EXPECT_TRUE(all.idEqualTo(99).findAll().empty());
    EXPECT_EQ(queriedIdsOf(all.idEqualTo(4).findAll()), std::vector<std::int64_t>{4});  // deleted too
  }
  // Leaves out record 4 only; record 6 has no deletion date and stays in.
  const Q live = all.deleteAtIsNull();
  EXPECT_EQ(live.count(), 5u);
  EXPECT_EQ(all.count(), 6u);  // a query is a value: live did not change it
  if constexpr (HasStructureFilter<Q>) {
    auto current = live.structureIdEqualTo(10);
    if constexpr (HasSort<Q>) {
      // Structure 10 has live records 1, 2 and 3, changed in January, March and February, so
      // newest first gives 2, 3, 1.
      EXPECT_EQ(queriedIdsOf(current.sortByUpdateAtDesc().findAll()),
                (std::vector<std::int64_t>{2, 3, 1}));
    } else {
      // Without a sort the order is not part of what is checked, so the ids are sorted before
      // comparing.
      auto ids = queriedIdsOf(current.findAll());
      std::sort(ids.begin(), ids.end());
      EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3}));
    }
    // An empty argument matches records that have no structure; it does not switch the condition
    // off.
    EXPECT_EQ(queriedIdsOf(all.structureIdEqualTo(std::nullopt).findAll()), std::vector<std::int64_t>{6});
    EXPECT_EQ(queriedIdsOf(all.structureIdEqualTo(11).findAll()), std::vector<std::int64_t>{5});
  }
  if constexpr (HasSort<Q>) {
    // The limit applies after the sort: May, April and March give 5, 4, 2. Taking the first three
    // stored records and then sorting would give 2, 3, 1. Record 6, without a change date, must
    // not come first.
    EXPECT_EQ(queriedIdsOf(all.sortByUpdateAtDesc().limit(3).findAll()),
              (std::vector<std::int64_t>{5, 4, 2}));
    // With the deleted record 4 filtered out, 2 moves up behind 5.
    EXPECT_EQ(queriedIdsOf(live.sortByUpdateAtDesc().limit(2).findAll()),
              (std::vector<std::int64_t>{5, 2}));
  }
}

// All types share one database and the same six ids, so this also shows that keys are separate per
// collection. The contact record is absent because its query has no delete filter.
TEST_F(PeopleQueriesTest, CommonOperationsOfEveryCollection) {
  checkCommonOperations<Structure>(db_, &structures);
  checkCommonOperations<UserAccount>(db_, &userAccounts);
  checkCommonOperations<Client>(db_, &clients);
  checkCommonOperations<Fourniseur>(db_, &fourniseurs);
  checkCommonOperations<Category>(db_, &categorys);
  checkCommonOperations<Notes>(db_, &notes);
  checkCommonOperations<Presence>(db_, &presences);
  checkCommonOperations<NotificationMessage>(db_, &notificationMessages);
  checkCommonOperations<SiteConfig>(db_, &siteConfigs);
}

TEST_F(PeopleQueriesTest, AConditionOnAPropertyTheCollectionLacksFailsWhenRun) {
  // A structure has no structureId.
  const auto q = structures(*db_).query().filter(objectdb::Filter::equalTo("structureId", 1));
  // The query is built outside the try block, so an error raised while building would fail the
  // test; only running it may throw.
  try {
    q.findAll();
    ADD_FAILURE() << "the query ran";
  } catch (const objectdb::ObjectDbError& e) {
    EXPECT_EQ(std::string(e.what()), "Unknown property \"structureId\"");
  }
}

TEST_F(PeopleQueriesTest, PhoneIsMatchedWholeAndCaseSensitive) {
  db_.put(UserAccount{.id = 1, .phone = "Awa@example.cm"});
  db_.put(UserAccount{.id = 2, .phone = "699001122"});
  EXPECT_EQ(queriedIdsOf(userAccounts(*db_).phoneEqualTo("Awa@example.cm").findAll()),
            std::vector<std::int64_t>{1});
  EXPECT_TRUE(userAccounts(*db_).phoneEqualTo("awa@example.cm").findAll().empty());
  // A leading part of the stored value is no match.
  EXPECT_TRUE(userAccounts(*db_).phoneEqualTo("Awa@example").findAll().empty());
  // Both accounts have a phone, so an empty text finds neither.
  EXPECT_TRUE(userAccounts(*db_).phoneEqualTo("").findAll().empty());
  EXPECT_EQ(userAccounts(*db_).deleteAtIsNull().phoneEqualTo("699001122").findFirst()->id, 2);
}

TEST_F(PeopleQueriesTest, PhoneIsUniqueAmongAccounts) {
  auto accounts = db_->collection<UserAccount>();
  db_.put(UserAccount{.id = 1, .phone = "699001122", .firstName = "first"});
  UserAccount twin{.id = 2, .phone = "699001122", .firstName = "second"};
  // The index must refuse the second account rather than overwrite the first, which the next three
  // checks confirm.
  EXPECT_THROW(accounts.put(twin), objectdb::UniqueViolation);
  EXPECT_EQ(accounts.count(), 1u);
  EXPECT_EQ(accounts.get(1)->firstName, "first");  // never replaced
  EXPECT_FALSE(accounts.get(2));

  db_.put(UserAccount{.id = 3, .phone = "awa@example.cm"});
  db_.put(UserAccount{.id = 4, .phone = "Awa@example.cm"});  // another key
  db_.put(UserAccount{.id = 5});
  db_.put(UserAccount{.id = 6});  // accounts without phone do not collide
  // Accounts 1, 3, 4, 5 and 6; the refused 2 left nothing behind.
  EXPECT_EQ(accounts.count(), 5u);
  // Writing an account again under its own id must not collide with its own index entry.
  db_.put(UserAccount{.id = 1, .phone = "699001122", .firstName = "again"});  // same record
  EXPECT_EQ(accounts.get(1)->firstName, "again");
}

TEST_F(PeopleQueriesTest, AccountFromJsonClearsTheStoredAddress) {
  auto accounts = db_->collection<UserAccount>();
  UserAccount local{.id = 1, .phone = "699001122", .role = UserRole::MANAGER};
  local.currentAddress = "Akwa";
  accounts.put(local);
  EXPECT_EQ(accounts.get(1)->currentAddress, "Akwa");
  // The address does not pass through JSON, so the rebuilt account has the same id but no
  // currentAddress.
  UserAccount fromBackend = *record::fromJson<UserAccount>(record::toJson(local));
  // A put replaces the whole record and merges nothing, so the missing address erases the stored
  // one. Code that must keep it has to copy it over before the put.
  accounts.put(fromBackend);
  EXPECT_FALSE(accounts.get(1)->currentAddress);
}

TEST_F(PeopleQueriesTest, CategoryTypeIsComparedByItsName) {
  db_.put(Category{.id = 1, .structureId = 3, .categoryType = CategoryType::SERVICE});
  db_.put(Category{.id = 2, .structureId = 3, .categoryType = CategoryType::PRODUIT});
  db_.put(Category{.id = 3, .structureId = 3});
  db_.put(Category{.id = 4,
                   .structureId = 3,
                   .categoryType = CategoryType::SERVICE,
                   .deleteAt = DateTime::utc(2024)});
  // Deleted category 4 is included: the type condition does not imply the deletion filter.
  EXPECT_EQ(queriedIdsOf(categorys(*db_).categoryTypeEqualTo(CategoryType::SERVICE).findAll()),
            (std::vector<std::int64_t>{1, 4}));
  // Category 3 drops out for having no type and 4 for being deleted, which leaves 1.
  EXPECT_EQ(queriedIdsOf(categorys(*db_)
                      .deleteAtIsNull()
                      .structureIdEqualTo(3)
                      .categoryTypeEqualTo(CategoryType::SERVICE)
                      .sortByUpdateAtDesc()
                      .findAll()),
            std::vector<std::int64_t>{1});
  EXPECT_TRUE(categorys(*db_).categoryTypeEqualTo(CategoryType::UNITE).findAll().empty());
  // Read by id whatever the deletion and structure.
  EXPECT_EQ(db_->collection<Category>().get(4)->categoryType, CategoryType::SERVICE);
}

TEST_F(PeopleQueriesTest, AttendanceOfAUserOnADay) {
  db_.put(Presence{.id = 1, .structureId = 3, .userAccountId = 7, .dayId = 20240603});
  db_.put(Presence{.id = 2, .structureId = 3, .userAccountId = 7, .dayId = 20240604});
  db_.put(Presence{.id = 3, .structureId = 3, .userAccountId = 8, .dayId = 20240603});
  db_.put(Presence{.id = 4, .structureId = 3, .dayId = 20240603});
  const auto day =
      presences(*db_).deleteAtIsNull().structureIdEqualTo(3).userAccountIdEqualTo(7).dayIdEqualTo(
          20240603);
  // Record 2 is another day, 3 another user and 4 has no user, so each condition is needed to get
  // down to 1.
  EXPECT_EQ(queriedIdsOf(day.findAll()), std::vector<std::int64_t>{1});
  // Counts 1, 3 and 4, since a missing user does not matter to the day condition.
  EXPECT_EQ(presences(*db_).dayIdEqualTo(20240603).count(), 3u);
  EXPECT_EQ(presences(*db_).userAccountIdEqualTo(7).count(), 2u);
  // Record 4 has no user, and asking for user 0 must not find it: absent and zero are different
  // values.
  EXPECT_TRUE(presences(*db_).userAccountIdEqualTo(0).findAll().empty());
}

TEST_F(PeopleQueriesTest, UnseenNotificationsOfAUser) {
  db_.put(NotificationMessage{
      .id = 1, .structureId = 3, .userId = 7, .see = false, .updateAt = DateTime::utc(2024, 1, 1)});
  db_.put(NotificationMessage{.id = 2, .structureId = 3, .userId = 7, .see = true});
  db_.put(NotificationMessage{.id = 3, .structureId = 3, .userId = 7});  // see empty
  db_.put(NotificationMessage{.id = 4, .structureId = 3, .userId = 8, .see = false});
  db_.put(NotificationMessage{
      .id = 5, .structureId = 3, .userId = 7, .see = false, .updateAt = DateTime::utc(2024, 2, 1)});
  db_.put(NotificationMessage{.id = 6, .structureId = 4, .userId = 7, .see = false});
  db_.put(NotificationMessage{
      .id = 7, .structureId = 3, .userId = 7, .see = false, .deleteAt = DateTime::utc(2024)});
  // Each other record fails exactly one condition: 2 is seen, 3 has no see value, 4 belongs to
  // user 8, 6 to structure 4, and 7 is deleted. Of the two left, 5 changed in February and so
  // precedes 1 from January.
  const auto unseen = notificationMessages(*db_)
                          .deleteAtIsNull()
                          .structureIdEqualTo(3)
                          .userIdEqualTo(7)
                          .seeEqualTo(false)
                          .sortByUpdateAtDesc()
                          .findAll();
  EXPECT_EQ(queriedIdsOf(unseen), (std::vector<std::int64_t>{5, 1}));
  EXPECT_EQ(queriedIdsOf(notificationMessages(*db_).seeEqualTo(true).findAll()),
            std::vector<std::int64_t>{2});
}

TEST_F(PeopleQueriesTest, ContactRecordUnderIdOne) {
  auto contacts = db_->collection<ContactUsConfig>();
  db_.put(ContactUsConfig{.id = 1, .phoneOrange = "699"});
  // The second put does not carry phoneOrange, so the first number is gone afterwards rather than
  // merged in.
  db_.put(ContactUsConfig{.id = 1, .phoneMtn = "677"});  // replaces the first
  const auto one = contacts.get(1);
  ASSERT_TRUE(one);
  EXPECT_FALSE(one->phoneOrange);
  EXPECT_EQ(one->phoneMtn, "677");
  EXPECT_EQ(contactUsConfigs(*db_).count(), 1u);
  EXPECT_FALSE(contacts.get(2));
}

TEST_F(PeopleQueriesTest, NewRecordsGetTheirIdAndEverythingSurvivesReopening) {
  NotificationMessage n{.title = "new"};
  // Calls the collection directly because TempDb::put takes a copy, while this test checks that
  // the new key is written back into n itself.
  const std::int64_t id = db_->collection<NotificationMessage>().put(n);
  EXPECT_EQ(n.id, id);
  EXPECT_NE(id, 0);
  // The marker that requests a key must not end up as the key.
  EXPECT_NE(id, objectdb::kAutoIncrement);

  Structure s{.id = 3, .name = "Atelier"};
  s.itemsUnites = std::make_shared<std::vector<std::shared_ptr<ModelCategoryEmbedded>>>(
      std::vector<std::shared_ptr<ModelCategoryEmbedded>>{std::make_shared<ModelCategoryEmbedded>(
          ModelCategoryEmbedded{.id = 20, .titre = "kg", .categoryType = CategoryType::UNITE})});
  // An empty list, not a null one: the comparison after reopening fails if the two are confused.
  s.modelMesures = std::make_shared<std::vector<std::shared_ptr<ModelMesureEmbedded>>>();
  db_.put(s);
  Notes note{.id = 9, .note = "[]"};
  note.userAccount =
      std::make_shared<UserAccountEmbedded>(UserAccountEmbedded{.id = 7, .firstName = "Awa"});
  db_.put(note);

  // Closes the database before opening the same directory again with the same schemas. The old
  // database object is destroyed, so collections are fetched anew below.
  db_.reopen();
  EXPECT_EQ(db_->collection<NotificationMessage>().get(id)->title, "new");
  const auto structure = structures(*db_).idEqualTo(3).findFirst();
  ASSERT_TRUE(structure);
  // Goes down into the embedded lists and compares their contents, since the objects read back are
  // different instances.
  test::expectSameValues(*structure, s);
  const auto stored = db_->collection<Notes>().get(9);
  ASSERT_TRUE(stored);
  // Covers a single embedded object as well, here the account inside the note.
  test::expectSameValues(*stored, note);
}

}  // namespace
}  // namespace zelvora
