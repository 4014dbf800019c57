/*
 * Follows an account and its embedded form through JSON, text, the field map and copies, and pins
 * which fields each route carries. JSON holds the credentials but not the current address, while
 * text and map leave out both. Equality ignores the address and compares the structure id list by
 * pointer, so several tests check the address separately or reuse the same list. Tests that depend
 * on the time zone set it before building the sample account, which contains local times.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "domain/models/embedded/user_account_embedded.h"
#include "support/tz.h"
#include "support/json_keys.h"

namespace zelvora {
namespace {

using test::keysOf;

// Counts printed fields by their commas, since the text form ends each field with one, the last
// included. It fits only values without commas: a list such as [7, 9] would count one extra, which
// is why it is used on empty accounts.
std::size_t entriesOf(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), ','));
}

// Gives the credentials and the address distinctive values, so that the tests can search for them
// in output or notice when they are lost.
UserAccount sampleAccount() {
  UserAccount a;
  a.id = 21;
  a.apiObjetId = "acc";
  a.phone = "+237690000000";
  a.structureId = 7;
  a.firstName = "Mbarga";
  a.role = UserRole::GERANT;
  a.color = "#ff2196f3";
  a.createAt = DateTime::utc(2024, 3, 5, 9, 7);
  a.password = "s3cret-pass";
  a.accountNonExpired = true;
  a.accessToken = "access-tok";
  a.refreshToken = "refresh-tok";
  a.checkInAt = DateTime::local(2024, 1, 1, 8);
  a.structureListIds = std::make_shared<std::vector<std::int64_t>>(std::vector<std::int64_t>{7, 9});
  a.currentAddress = "Rue 1.234, Douala";
  return a;
}

TEST(UserAccountTest, RoleMustBePresent) {
  const struct {
    Json value;
    bool present;
    std::optional<UserRole> expected;  // nullopt: unreadable
  } cases[] = {
      {nullptr, false, std::nullopt},
      {nullptr, true, std::nullopt},
      {"", true, UserRole::EMPLOYER},
      {"GERANT", true, UserRole::GERANT},
      {"Gerant(e)", true, std::nullopt},  // a label is no name
      {"manager", true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump() + (c.present ? "" : " (missing)"));
    Json j = Json::object();
    // A missing key and an explicit null are separate inputs, and both are refused; only empty
    // text gives the EMPLOYER default.
    if (c.present) j["role"] = c.value;
    if (c.expected) {
      EXPECT_EQ(record::fromJson<UserAccount>(j)->role, c.expected);
      EXPECT_EQ(record::fromJson<UserAccountEmbedded>(j)->role, c.expected);
    } else {
      EXPECT_THROW(record::fromJson<UserAccount>(j), record::RecordReadError);
      EXPECT_THROW(record::fromJson<UserAccountEmbedded>(j), record::RecordReadError);
    }
  }
  // Only the role: every other field empty, the structure ids a list without elements.
  const UserAccount a = *record::fromJson<UserAccount>(Json{{"role", ""}});
  ASSERT_TRUE(a.structureListIds);
  EXPECT_TRUE(a.structureListIds->empty());
  // The list pointer is taken from the account just read, because a second empty list would
  // compare as different.
  UserAccount expected{.role = UserRole::EMPLOYER, .structureListIds = a.structureListIds};
  EXPECT_TRUE(a == expected);
}

TEST(UserAccountTest, JsonCarriesCredentialsButNoAddress) {
  test::ScopedTz tz("Africa/Douala");
  const UserAccount a = sampleAccount();
  const Json j = record::toJson(a);
  const std::vector<std::string> keys{
      "id",        "apiObjetId",        "phone",          "structureId",     "firstName",
      "lastName",  "profileImage",      "role",           "color",           "deleteAt",
      "createAt",  "updateAt",          "lastConnectedAt", "password",       "accountNonExpired",
      "accountNonLocked", "credentialsNonExpired", "enabled", "phoneVerifiedAt", "accessToken",
      "refreshToken", "checkInAt",      "checkOutAt",     "structureListIds"};
  EXPECT_EQ(keysOf(j), keys);
  // The embedded form writes the same keys in the same order, even when its fields are empty.
  EXPECT_EQ(keysOf(record::toJson(UserAccountEmbedded{})), keys);
  EXPECT_EQ(j["password"], "s3cret-pass");
  EXPECT_EQ(j["accessToken"], "access-tok");
  EXPECT_EQ(j["structureListIds"], Json::array({7, 9}));

  // The address is ignored on reading too: a key added by hand does not reach the account.
  Json withAddress = j;
  withAddress["currentAddress"] = "somewhere";
  const UserAccount back = *record::fromJson<UserAccount>(withAddress);
  EXPECT_FALSE(back.currentAddress);
  EXPECT_EQ(back.password, a.password);
  EXPECT_EQ(back.refreshToken, a.refreshToken);
  // Reading builds a new list, so the elements are compared here and not the pointers.
  EXPECT_EQ(*back.structureListIds, *a.structureListIds);
  // Compares the instant, not the clock reading: 09:07 UTC is 10:07 in Douala.
  EXPECT_TRUE(back.createAt->isAtSameMomentAs(*a.createAt));
}

TEST(UserAccountTest, TextFormLeavesOutCredentials) {
  test::ScopedTz tz("UTC");
  const std::string text = record::toString(sampleAccount());
  // Looks for field names as well as values, so a credential printed as null would also fail.
  for (const char* secret : {"s3cret-pass", "access-tok", "refresh-tok", "password",
                             "accessToken", "refreshToken", "currentAddress", "Douala"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  }
  // 21 is the 24 JSON keys less password, accessToken and refreshToken.
  EXPECT_EQ(entriesOf(record::toString(UserAccount{})), 21u);
  EXPECT_EQ(entriesOf(record::toString(UserAccountEmbedded{})), 21u);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the text begins with this prefix.
  EXPECT_EQ(text.rfind("UserAccount{ id: 21, apiObjetId: acc, phone: +237690000000, "
                       "structureId: 7, firstName: Mbarga, lastName: null, profileImage: null, "
                       "role: UserRole.GERANT, color: #ff2196f3,",
                       0),
            0u);
  EXPECT_TRUE(text.ends_with(" lastConnectedAt: null, accountNonExpired: true, "
                             "accountNonLocked: null, credentialsNonExpired: null, enabled: null, "
                             "phoneVerifiedAt: null, checkInAt: 2024-01-01 08:00:00.000, "
                             "checkOutAt: null, structureListIds: [7, 9],}"))
      << text;
}

TEST(UserAccountTest, EmbeddedCopyHoldsNoCredentials) {
  const UserAccount a = sampleAccount();
  const record::RecordMap map = record::toMap(a);
  EXPECT_EQ(map.size(), 21u);
  for (const char* key : {"password", "accessToken", "refreshToken", "currentAddress"}) {
    EXPECT_EQ(map.find(key), nullptr) << key;
  }

  // The map matches fields by name, which lets one record type be built from another; what the map
  // lacks stays empty in the result.
  const auto copy = record::fromMap<UserAccountEmbedded>(map);
  EXPECT_EQ(copy.id, 21);
  EXPECT_EQ(copy.role, UserRole::GERANT);
  EXPECT_EQ(copy.structureListIds, a.structureListIds);  // the account's own list
  EXPECT_FALSE(copy.password || copy.accessToken || copy.refreshToken);
  const Json j = record::toJson(copy);
  for (const char* key : {"password", "accessToken", "refreshToken"}) {
    // Checked first so that the null below is a written null and not a key left out: the embedded
    // copy keeps its JSON shape without the values.
    ASSERT_TRUE(j.contains(key)) << key;
    EXPECT_TRUE(j[key].is_null()) << key;
  }
  EXPECT_TRUE(copy == record::fromMap<UserAccountEmbedded>(record::toMap(a)));

  // Back to an account: the copy's values, credentials and address empty.
  const UserAccount rebuilt = record::fromMap<UserAccount>(record::toMap(copy));
  // The expected account still holds the address, which equality skips; hence the separate check
  // that the rebuilt one has none.
  UserAccount expected = a;
  expected.password.reset();
  expected.accessToken.reset();
  expected.refreshToken.reset();
  EXPECT_TRUE(rebuilt == expected);
  EXPECT_FALSE(rebuilt.currentAddress);

  // Unlike reading JSON, building from a map does not insist on a role.
  record::RecordMap noRole = map;
  noRole.remove("role");
  EXPECT_FALSE(record::fromMap<UserAccountEmbedded>(noRole).role);  // no default through the map
}

TEST(UserAccountTest, AddressTakesNoPartInEqualityHashOrCopy) {
  const UserAccount a = sampleAccount();
  UserAccount elsewhere = a;
  elsewhere.currentAddress = "ailleurs";
  EXPECT_TRUE(a == elsewhere);
  EXPECT_EQ(record::hashCode(a), record::hashCode(elsewhere));
  UserAccount noPassword = a;
  noPassword.password.reset();
  EXPECT_FALSE(a == noPassword);  // credentials do count

  // The copy equals its source although it lost the address, because equality does not look at
  // that field.
  const UserAccount same = record::copyWith(a);
  EXPECT_TRUE(same == a);
  EXPECT_FALSE(same.currentAddress);
  const DateTime now = DateTime::local(2025, 1, 2, 3, 4);
  // Only the fields named here are replaced; the password, for instance, is carried over.
  const UserAccount moved = record::copyWith(a, record::with<&UserAccount::structureId>(9),
                                             record::with<&UserAccount::createAt>(now));
  EXPECT_EQ(moved.structureId, 9);
  EXPECT_EQ(moved.createAt, now);
  EXPECT_EQ(moved.password, a.password);
  EXPECT_FALSE(moved.currentAddress);

  // Two reads of one JSON object hold two lists of structure ids.
  const Json j = record::toJson(a);
  // The contents match, but each read creates its own list and lists compare by pointer. The plain
  // copy above stays equal because it shares the source's list.
  EXPECT_FALSE(*record::fromJson<UserAccount>(j) == *record::fromJson<UserAccount>(j));
}

}  // namespace
}  // namespace zelvora
