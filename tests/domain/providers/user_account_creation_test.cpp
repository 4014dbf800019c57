// Account creation through the backend (owner and collaborator), the
// structure repository's preferences and lists, and the support contact
// record online, offline and built in.
#include <gtest/gtest.h>

#include <QFile>

#include "core/clock.h"
#include "domain/providers/default_contact_us.h"
#include "domain/providers/structure_repository_impl.h"
#include "domain/providers/user_account_repository_impl.h"
#include "support/tz.h"
#include "sync_fixture.h"

namespace zelvora {
namespace {

using test::Answer;
using test::kStructureId;
using test::runTask;

// Creates accounts, moves the current structure and reads the support contact through the
// repositories, then compares what the backend received, what the database holds and what the
// preferences file names. An owner's creation makes the new account the signed-in one in the
// preferences; a collaborator's leaves those entries alone. Passwords go to the backend as typed
// and stay on the device only as a hash in the preferences. The clock and the time zone are fixed,
// so default hours and stamps can be compared exactly.
const std::string kCreationPassword = "p@ss \"w0rd\"+&=?#%é\\";

class AccountCreationTest : public test::SyncFixture {
 protected:
  // The base set-up has to run first, because it makes the client that the repository is given.
  void SetUp() override {
    SyncFixture::SetUp();
    prefs = std::make_shared<QSettings>(QString::fromStdString(prefsPath()), QSettings::IniFormat);
    users = std::make_shared<UserAccountRepositoryImpl>(client, prefs, client);
  }
  std::string prefsPath() const { return (dir.path() / "prefs.ini").string(); }
  // Gives -1 for a missing key, which no id used here equals.
  std::int64_t pref(const char* key) const { return prefs->value(key, -1).toLongLong(); }
  // QSettings may hold changes in memory, so they are synced to disk before the raw bytes are
  // read. A file that cannot be opened reads as empty.
  QByteArray prefsFile() const {
    prefs->sync();
    QFile file(QString::fromStdString(prefsPath()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Filled with values the creation may or may not overwrite: a foreign account code, and a
  // structure list of 98 and 99 that does not contain structure 10.
  UserAccount newAccount(const char* phone) const {
    return UserAccount{.apiObjetId = "Other0000000000000000000000000000000000",
                       .phone = phone,
                       .structureId = kStructureId,
                       .firstName = "Awa",
                       .role = UserRole::EMPLOYER,
                       .password = kCreationPassword,
                       .structureListIds = std::make_shared<std::vector<std::int64_t>>(
                           std::vector<std::int64_t>{98, 99})};
  }

  // Declared before the clock, since members are initialised in order and the clock's local time
  // has to be worked out in this zone.
  test::ScopedTz tz{"Africa/Douala"};
  // Minutes, seconds and milliseconds are all non-zero, so any that slip into the default hours
  // are seen.
  ScopedClock clock{DateTime::local(2026, 3, 5, 14, 37, 21, 123)};
  std::shared_ptr<QSettings> prefs;
  std::shared_ptr<UserAccountRepositoryImpl> users;
};

// The owner path keeps the account code it is given, replaces the structure list and records the
// new account in the preferences.
TEST_F(AccountCreationTest, OwnerAccountIsSentWithItsDefaultsAndStoredWithoutCredentials) {
  const UserAccount created = runTask(users->createUserAccount(newAccount("690000002")));
  ASSERT_TRUE(created.id);

  // The backend receives the password as typed and the stamps.
  const auto sent = backend.requestsTo("/api/auth/create/user");
  ASSERT_EQ(sent.size(), 1u);
  const Json body = sent[0].jsonBody();
  // The quotes, backslash, percent sign and accented letter must come through the JSON encoding
  // unchanged.
  EXPECT_EQ(body.at("password"), kCreationPassword);
  // The given 98 and 99 are replaced by the account's own structure, 10.
  EXPECT_EQ(body.at("structureListIds"), Json::array({kStructureId}));
  EXPECT_EQ(body.at("apiObjetId"), "Other0000000000000000000000000000000000");

  const UserAccount kept = stored<UserAccount>(*created.id);
  // Whole hours: no seconds of the clock leak into them.
  EXPECT_EQ(kept.checkInAt, DateTime::local(2026, 3, 5, 8, 0));
  EXPECT_EQ(kept.checkOutAt, DateTime::local(2026, 3, 5, 18, 0));
  EXPECT_EQ(*kept.structureListIds, std::vector<std::int64_t>{kStructureId});
  EXPECT_FALSE(kept.password);
  // The returned account has lost the password too, not only the stored one.
  EXPECT_FALSE(created.password);
  EXPECT_EQ(pref("userAccountId"), *created.id);
  EXPECT_EQ(pref("currentStructureId"), kStructureId);
  // The hash is looked up by the id the backend gave, so it can be stored only once the creation
  // has been answered.
  EXPECT_TRUE(PasswordHashes(*prefs).matches(*created.id, kCreationPassword));
  EXPECT_FALSE(prefsFile().contains(QByteArray::fromStdString(kCreationPassword)));

  // No push: the backend already holds it.
  waitIdle();
  // Checked after waitIdle, so a push already under way would have reached the journal.
  EXPECT_TRUE(backend.requestsTo("/api/sync/user_accounts").empty());

  // Planned hours already given are kept.
  UserAccount planned = newAccount("690000003");
  // The date differs from the clock's day, so the checks show that the whole value is kept and not
  // just its time of day.
  planned.checkInAt = DateTime::local(2026, 1, 1, 7, 30);
  planned.checkOutAt = DateTime::local(2026, 1, 1, 16, 0);
  const UserAccount second = runTask(users->createUserAccount(planned));
  EXPECT_EQ(second.checkInAt, DateTime::local(2026, 1, 1, 7, 30));
  EXPECT_EQ(second.checkOutAt, DateTime::local(2026, 1, 1, 16, 0));
}

TEST_F(AccountCreationTest, CollaboratorAccountLeavesTheSignedInUserAlone) {
  // Stands for user 1 being signed in; both entries must read the same after the creation.
  prefs->setValue("userAccountId", 1);
  prefs->setValue("currentStructureId", QVariant::fromValue<qint64>(kStructureId));

  const UserAccount created =
      runTask(users->createUserAccountCollaborateur(newAccount("690000004")));
  ASSERT_TRUE(created.id);
  // Unlike an owner, a collaborator takes the session's account code in place of the one given.
  EXPECT_EQ(created.apiObjetId, test::kAccount);
  EXPECT_EQ(created.checkInAt, DateTime::local(2026, 3, 5, 8, 0));
  EXPECT_EQ(*created.structureListIds, std::vector<std::int64_t>{kStructureId});
  EXPECT_EQ(pref("userAccountId"), 1);
  EXPECT_EQ(pref("currentStructureId"), kStructureId);
  EXPECT_FALSE(stored<UserAccount>(*created.id).password);
  // The collaborator's password hash is kept on this device as well, under the new account's id.
  EXPECT_TRUE(PasswordHashes(*prefs).matches(*created.id, kCreationPassword));

  waitIdle();
  EXPECT_TRUE(backend.requestsTo("/api/sync/user_accounts").empty());

  // Without a record of the current structure: the signed-in account's
  // structure, also sent through the users' synchronisation.
  session->currentStructure->id.reset();
  UserAccount unfiled = newAccount("690000005");
  // Neither the account nor the current structure now has an id to offer, which leaves the
  // signed-in user's structure, 10, as the source.
  unfiled.structureId.reset();
  const UserAccount filed = runTask(users->createUserAccountCollaborateur(unfiled));
  EXPECT_EQ(filed.structureId, kStructureId);
  EXPECT_EQ(*filed.structureListIds, std::vector<std::int64_t>{kStructureId});
  EXPECT_EQ(backend.requestsTo("/api/auth/create/user").back().jsonBody().at("structureId"),
            kStructureId);
  const auto limit = std::chrono::steady_clock::now() + test::kEventCeiling;
  // Waits for the pending mark to go, since a push that has not started yet would not count as
  // busy and waitIdle alone could return too early. The limit keeps a push that never comes from
  // hanging the test.
  while (!pending(UserAccount::kClassName).empty() && std::chrono::steady_clock::now() < limit) {
    test::spinEventLoop(std::chrono::milliseconds(5));
  }
  waitIdle();
  const auto pushes = backend.requestsTo("/api/sync/user_accounts");
  ASSERT_FALSE(pushes.empty());
  const Json pushed = pushes.front().jsonBody();
  // Only the account filed through the fallback is pushed; the first collaborator, already held by
  // the backend, is not sent along.
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].at("id"), *filed.id);
  EXPECT_EQ(pushed[0].at("structureListIds"), Json::array({kStructureId}));
  EXPECT_FALSE(pushed[0].contains("password"));

  // Before any structure exists the list holds 0.
  session->currentUser->structureId.reset();
  // The current structure's id is still unset from the step above, so with the user's own gone as
  // well there is no structure left to name.
  UserAccount first = newAccount("690000008");
  first.structureId.reset();
  first = runTask(users->createUserAccountCollaborateur(first));
  EXPECT_EQ(*first.structureListIds, std::vector<std::int64_t>{0});
}

// Four of the five replies have status 200, yet each must end in an HttpError with neither a
// record nor a preference written.
TEST_F(AccountCreationTest, AFailedOrEmptyCreationStoresNothing) {
  struct Case {
    const char* what;
    Answer answer;
  };
  // A usable reply is one object with both an id and a role; the third and fourth cases each leave
  // out one of the two.
  const Case cases[] = {
      {"error status", Answer::json(500, Json{{"message", "Numéro déjà utilisé"}}).once()},
      {"a list", Answer::json(200, Json::array()).once()},
      {"no id", Answer::json(200, Json{{"role", "MANAGER"}}).once()},
      {"no role", Answer::json(200, Json{{"id", 77}}).once()},
      {"no body", Answer::text(200, "").once()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    backend.script("/api/auth/create/user", c.answer);
    EXPECT_THROW(runTask(users->createUserAccount(newAccount("690000006"))), HttpError);
    EXPECT_EQ(db->collection<UserAccount>().count(), 0u);
    EXPECT_FALSE(prefs->contains("userAccountId"));
    EXPECT_FALSE(prefs->contains("currentStructureId"));
  }
}

// Covers the other way in for accounts: credentials in a pulled record are dropped before it is
// stored, as they are after a creation.
TEST_F(AccountCreationTest, PulledAccountsAreListedAndStoredWithoutCredentials) {
  backend.putRecord("user_accounts", Json{{"id", 77},
                                          {"apiObjetId", test::kAccount},
                                          {"phone", "690000077"},
                                          {"structureId", kStructureId},
                                          {"role", "EMPLOYER"},
                                          {"password", "hashOnServer"},
                                          {"accessToken", "tok"},
                                          {"refreshToken", "ref"}});
  // Nothing is stored beforehand, so the one account listed shows that the call pulls before it
  // reads.
  const auto all = runTask(users->findAllUserAccounts());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].phone, "690000077");
  const UserAccount kept = stored<UserAccount>(77);
  EXPECT_FALSE(kept.password);
  EXPECT_FALSE(kept.accessToken);
  EXPECT_FALSE(kept.refreshToken);
}

TEST_F(AccountCreationTest, StructureRepositoryMovesTheStructureInUseAsEachOperationSays) {
  // Each reading of the clock a millisecond later, so that the list's order is known.
  DateTime t = DateTime::local(2026, 3, 5, 9, 0);
  // Replaces the fixture's fixed clock for this test. Each reading adds 1000 microseconds, so no
  // two stamps are equal.
  ScopedClock ticking([&t] { return t = t.addMicroseconds(1000); });
  StructureRepositoryImpl structures(prefs);
  Structure first{.apiObjetId = "Own", .name = "Atelier A"};
  // Inserting a structure this way also makes it the current one, which insertAnotherStructure
  // below does not do.
  const std::int64_t a = runTask(structures.insertStructure(first));
  EXPECT_EQ(pref("currentStructureId"), a);
  EXPECT_EQ(structures.findStructureById(a)->apiObjetId, "Own");  // not stamped
  // The stamps are written into the caller's object, not only into the stored copy.
  EXPECT_TRUE(first.createAt && first.updateAt);

  Structure another{.name = "Atelier B"};
  const std::int64_t b = runTask(structures.insertAnotherStructure(another));
  EXPECT_NE(a, b);
  EXPECT_EQ(pref("currentStructureId"), a);
  EXPECT_FALSE(structures.findStructureById(b)->apiObjetId);
  EXPECT_EQ(structures.getCurrentStructure()->name, "Atelier A");

  another.tva = 19.25;
  // The same object is passed on after its insert. The preference moving to b shows that the
  // insert had written the new id into it, and that an update makes its structure the current one.
  runTask(structures.updateStructure(another));
  EXPECT_EQ(pref("currentStructureId"), b);
  EXPECT_EQ(structures.getCurrentStructure()->tva, 19.25);

  // Every structure of the device, whichever is in use; deleted ones left out.
  store(Structure{.id = 500, .name = "Ailleurs", .updateAt = DateTime::local(2020, 1, 1)});
  // Stored directly, without the repository: an old updateAt puts this one last in the list, and
  // it has no account code.
  store(Structure{.id = 501, .name = "Fermé", .deleteAt = Clock::now()});
  // Lets the pushes started by the calls above finish before the list makes its own pull.
  waitIdle();
  const auto all = runTask(structures.getAllStructure());
  std::vector<std::string> names;
  for (const auto& s : all) names.push_back(s.name.value_or(""));
  // Latest updateAt first: B was updated after A was inserted, and 500 dates from 2020. Structure
  // 501 has a deleteAt and is missing.
  EXPECT_EQ(names, (std::vector<std::string>{"Atelier B", "Atelier A", "Ailleurs"}));
  // Pushes and the list's pull went to the structures' path without structureId.
  const auto sent = backend.requestsTo("/api/sync/structures");
  ASSERT_FALSE(sent.empty());
  for (const auto& r : sent) EXPECT_FALSE(r.queryValue("structureId"));

  // Nothing named, or a name that is not stored: none.
  prefs->remove("currentStructureId");
  EXPECT_FALSE(structures.getCurrentStructure());
  prefs->setValue("currentStructureId", 12345);
  // An id with no stored record gives an empty result, just as a missing preference does.
  EXPECT_FALSE(structures.getCurrentStructure());
}

// The source depends on the probe and on what is stored: built-in when offline with an empty
// store, fetched when online, and the stored copy when offline later.
TEST_F(AccountCreationTest, ContactRecordOnlineOfflineAndBuiltIn) {
  // Offline with nothing stored: the built-in record, nothing sent.
  probe->setConnected(false);
  const ContactUsConfig builtIn = runTask(users->getContactUsConfig());
  EXPECT_EQ(builtIn, defaultContactUs());
  // The built-in record has no id, which tells it from one the backend sent.
  EXPECT_FALSE(builtIn.id);
  EXPECT_TRUE(builtIn.phoneOrange && builtIn.webSites);
  // Offline, the request is not even tried.
  EXPECT_TRUE(backend.journal().empty());

  // Online: fetched, stored, returned.
  probe->setConnected(true);
  backend.setContactUs(
      Json{{"id", 1}, {"phoneOrange", "+237 699 99 99 99"}, {"adresseCity", "Yaoundé"}});
  const ContactUsConfig fetched = runTask(users->getContactUsConfig());
  EXPECT_EQ(fetched.phoneOrange, "+237 699 99 99 99");
  EXPECT_EQ(db->collection<ContactUsConfig>().get(1)->adresseCity, "Yaoundé");

  // Offline again: the stored record.
  probe->setConnected(false);
  // The number fetched a step earlier, not the built-in one, so a stored record comes before the
  // default.
  EXPECT_EQ(runTask(users->getContactUsConfig()).phoneOrange, "+237 699 99 99 99");

  // A failed request fails and stores nothing; an empty reply keeps the stored record.
  probe->setConnected(true);
  backend.script("/api/contactUs/", Answer::json(500, Json::object()).once());
  EXPECT_THROW(runTask(users->getContactUsConfig()), HttpError);
  backend.script("/api/contactUs/", Answer::text(200, "").once());
  // A 200 with no body is not an error here, whereas account creation refuses it.
  EXPECT_EQ(runTask(users->getContactUsConfig()).phoneOrange, "+237 699 99 99 99");
  EXPECT_EQ(db->collection<ContactUsConfig>().count(), 1u);
}

// A creation or contact record reply is one record: one whose stored form
// would pass the stored-object limit is refused as a reply too large while
// it is read, and nothing is stored.
TEST_F(AccountCreationTest, AReplyLargerThanOneRecordIsRefusedAndNothingStored) {
  // A settings file of its own, so the values the fixture wrote for its client stay untouched.
  QSettings settings(QString::fromStdString((dir.path() / "large.ini").string()),
                     QSettings::IniFormat);
  settings.setValue("backend/url", QString::fromStdString(backend.baseUrl()));
  settings.setValue("backend/receiveTimeoutMs", 20000);
  // Above the 17 MiB text sent below, so the refusal cannot come from the client's general reply
  // cap.
  settings.setValue("backend/maxReplyBytes", 24 * 1024 * 1024);
  auto large = std::make_shared<HttpClient>(HttpOptions::fromSettings(settings));
  // The repository keeps the client it was built with, so it has to be made again to use the
  // larger cap.
  users = std::make_shared<UserAccountRepositoryImpl>(large, prefs, large);
  // 17 times 1048576, or 17825792 characters in a single field.
  const std::string text(std::size_t{17} << 20, 'a');

  backend.script("/api/auth/create/user",
                 Answer::json(200, Json{{"id", 77}, {"role", "MANAGER"}, {"firstName", text}}).once());
  // A try block instead of EXPECT_THROW, because the kind of the error is checked too; ADD_FAILURE
  // covers the case where nothing is thrown.
  try {
    runTask(users->createUserAccount(newAccount("690000007")));
    ADD_FAILURE() << "the account was created";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpErrorKind::kReplyTooLarge);
  }
  EXPECT_EQ(db->collection<UserAccount>().count(), 0u);
  // The refusal comes before the preferences are touched, so nobody is recorded as signed in.
  EXPECT_FALSE(prefs->contains("userAccountId"));

  // The same limit on the contact record's path, with the long text in another field.
  backend.script("/api/contactUs/", Answer::json(200, Json{{"id", 1}, {"webSites", text}}).once());
  try {
    runTask(users->getContactUsConfig());
    ADD_FAILURE() << "the contact record was read";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpErrorKind::kReplyTooLarge);
  }
  EXPECT_EQ(db->collection<ContactUsConfig>().count(), 0u);
}

}  // namespace
}  // namespace zelvora
