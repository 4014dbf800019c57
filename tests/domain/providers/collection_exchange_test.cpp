// The wire every synchroniser shares, over real HTTP with a real database:
// which replies acknowledge the sent changes, reply copies older than what was
// sent, and the ids of records the backend sends without one.
#include "domain/providers/collection_exchange.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <sstream>
#include <type_traits>

#include <lmdb.h>

#include "core/clock.h"
#include "core/json_text.h"
#include "domain/models/fourniseur.h"
#include "platform/objectdb/lmdb_support.h"
#include "platform/objectdb/object_db_error.h"
#include "support/damaged_record.h"
#include "sync_fixture.h"

namespace zelvora {
namespace {

using test::Answer;
using test::kAccount;
using test::kStructureId;
using test::runTask;

class CollectionExchangeTest : public test::SyncFixture {
 protected:
  // Client 5 stored and marked pending, as a repository's write does.
  void changeLocally(const std::string& name, const DateTime& at) {
    Client local{.id = 5, .apiObjetId = kAccount, .structureId = kStructureId,
                 .nomComplet = name, .updateAt = at};
    db->write([&](objectdb::WriteTxn& txn) {
      db->collection<Client>().put(txn, local);
      PendingChanges::mark(txn, Client::kClassName, 5);
    });
  }
  void forgetPending() {
    db->write([&](objectdb::WriteTxn& txn) { PendingChanges::forget(txn, "Client", 5); });
  }
  std::vector<std::string> storedNames() {
    std::vector<std::string> names;
    for (const Client& c : db->collection<Client>().getAll()) names.push_back(c.nomComplet.value_or(""));
    std::sort(names.begin(), names.end());
    return names;
  }
  static Json withoutId(const std::string& name) {
    return Json{{"apiObjetId", kAccount}, {"structureId", kStructureId}, {"nomComplet", name}};
  }
};

TEST_F(CollectionExchangeTest, OnlyAListAcknowledgesTheSentChanges) {
  struct Case {
    const char* what;
    Answer answer;
    bool fails;
    bool stillPending;
  };
  const Case cases[] = {
      {"status 200, no body", Answer::reply(200, ""), false, true},
      {"status 200, text", Answer::text(200, "OK"), true, true},
      {"status 200, a JSON object", Answer::json(200, Json{{"id", 5}}), true, true},
      {"status 200, JSON null", Answer::reply(200, "null"), true, true},
      {"status 201, a list", Answer::json(201, Json::array()), false, true},
      {"status 200, an empty list", Answer::json(200, Json::array()), false, false},
  };
  const DateTime at = DateTime::utc(2024, 5, 1, 8, 0).toLocal();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    changeLocally("Awa", at);
    backend.script("/api/sync/clients", Answer(c.answer).once());
    if (c.fails) {
      EXPECT_ANY_THROW(runTask(synchroniser->syncClientSchema(5)));
    } else {
      EXPECT_NO_THROW(runTask(synchroniser->syncClientSchema(5)));
    }
    EXPECT_EQ(backend.journal().back().jsonBody().size(), 1u);  // the change was sent
    EXPECT_EQ(pending("Client").contains(5), c.stillPending);
    EXPECT_EQ(stored<Client>(5).nomComplet, "Awa");
    forgetPending();
  }
}

TEST_F(CollectionExchangeTest, AnOlderReplyCopyLeavesTheSentChangeLocalAndPending) {
  struct Case {
    const char* what;
    std::int64_t replyOffsetMs;  // the reply's updateAt against the change sent
    const char* kept;
    bool stillPending;
  };
  const Case cases[] = {
      {"older copy", -3600000, "local edit", true},
      {"same millisecond", 0, "backend", false},
      {"newer copy", 3600000, "backend", false},
  };
  const DateTime at = DateTime::utc(2024, 5, 1, 8, 0, 0, 123, 456).toLocal();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    changeLocally("local edit", at);
    backend.script("/api/sync/clients",
                   Answer::json(200, Json::array({backendClient(
                                         5, "backend", at.millisecondsSinceEpoch() +
                                                           c.replyOffsetMs)}))
                       .once());
    ::testing::internal::CaptureStderr();
    runTask(synchroniser->syncClientSchema(5));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(stored<Client>(5).nomComplet, c.kept);
    EXPECT_EQ(pending("Client").contains(5), c.stillPending);
    EXPECT_EQ(errors.find(kAccount), std::string::npos) << errors;
    if (c.stillPending) {
      EXPECT_NE(errors.find("Client 5"), std::string::npos) << errors;
      // The next request sends the edit again; the backend takes it this time.
      runTask(synchroniser->syncClientSchema(0));
      EXPECT_EQ(backend.journal().back().jsonBody().at(0)["nomComplet"], "local edit");
      EXPECT_FALSE(pending("Client").contains(5));
      EXPECT_EQ(stored<Client>(5).nomComplet, "local edit");
    }
    forgetPending();
  }
}

// A pending edit whose id-table entry is one bit off is hidden from every read: a pull
// answering an older copy stores nothing over it and the edit stays pending, even beside another
// client the mend set aside under a key cut short that its id would match. Once the store is
// mended the edit is back, and sent once.
TEST_F(CollectionExchangeTest, AnOlderReplyNeverReplacesAPendingEditItsEntryHides) {
  struct Case {
    const char* what;
    std::function<void(test::EntryBytes& key, test::EntryBytes& value)> flip;
    bool besideCutShort = false;  // client 4 kept aside, its place one byte short
  };
  const Case cases[] = {
      {"the id of the entry", [](test::EntryBytes& k, test::EntryBytes&) { k[2] ^= 0x04; }},
      {"the id of the place it names",
       [](test::EntryBytes&, test::EntryBytes& v) { v[v.size() - 6] ^= 0x04; }},
      {"the id of the entry, beside a client kept aside one byte short",
       [](test::EntryBytes& k, test::EntryBytes&) { k[2] ^= 0x04; }, true},
  };
  const auto sentEdits = [&] {
    std::size_t n = 0;
    for (const auto& request : backend.requestsTo("/api/sync/clients")) {
      for (const Json& r : request.jsonBody()) n += r.value("nomComplet", "") == "local edit";
    }
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    backend.clearJournal();
    changeLocally("local edit", DateTime::fromMillisecondsSinceEpoch(2'000'000));
    if (c.besideCutShort) {
      Client other{.id = 4, .apiObjetId = kAccount, .structureId = kStructureId,
                   .nomComplet = "other", .updateAt = DateTime::fromMillisecondsSinceEpoch(2'000'000)};
      db->collection<Client>().put(other);
      test::setAsideAs(*db, "Client", 4,
                       [](const std::string& p, const std::string&) { return p.substr(0, p.size() - 1); },
                       true);
    }
    test::changeEntry(
        *db, "c/Client",
        [](const test::EntryBytes& k, const test::EntryBytes&) { return test::holdsId(k, 0, 5); },
        c.flip);
    backend.script("/api/sync/clients",
                   Answer::json(200, Json::array({backendClient(5, "backend", 1'000'000)})).once());

    ::testing::internal::CaptureStderr();
    runTask(synchroniser->syncClientSchema(0));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(sentEdits(), 0u);
    EXPECT_FALSE(db->collection<Client>().get(5)) << "the older copy was stored";
    EXPECT_TRUE(pending("Client").contains(5));
    EXPECT_NE(errors.find("Client 5: the local copy cannot be read"), std::string::npos) << errors;

    EXPECT_EQ(db->mendEntries(), std::vector<std::string>{"Client"});
    EXPECT_EQ(stored<Client>(5).nomComplet, "local edit");
    runTask(synchroniser->syncClientSchema(0));
    runTask(synchroniser->syncClientSchema(0));
    EXPECT_EQ(sentEdits(), 1u);
    EXPECT_FALSE(pending("Client").contains(5));
    EXPECT_EQ(stored<Client>(5).nomComplet, "local edit");
    forgetPending();
  }
}

// A change made while the push is under way (a status set right after a save)
// is newer than any reply to that push, whatever time the backend stamps.
TEST_F(CollectionExchangeTest, AChangeMadeDuringThePushOutlivesItsReply) {
  const DateTime at = DateTime::utc(2024, 5, 1, 8, 0).toLocal();
  changeLocally("saved", at);
  backend.script("/api/sync/clients",
                 Answer::json(200, Json::array({backendClient(5, "saved", at.millisecondsSinceEpoch() +
                                                                        3600000)}))
                     .after(std::chrono::milliseconds(300))
                     .once());
  const std::size_t before = backend.journal().size();
  QCoro::Task<std::int64_t> push = synchroniser->syncClientSchema(5);
  QElapsedTimer waited;
  waited.start();
  while (backend.journal().size() == before && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  ASSERT_GT(backend.journal().size(), before) << "the push was sent";
  changeLocally("status changed", at.addSeconds(1));
  ::testing::internal::CaptureStderr();
  runTask(std::move(push));
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(stored<Client>(5).nomComplet, "status changed");
  EXPECT_TRUE(pending("Client").contains(5)) << "the newer change is sent next time";
  backend.script("/api/sync/clients", Answer::json(200, Json::array()).once());
  runTask(synchroniser->syncClientSchema(0));
  EXPECT_EQ(backend.journal().back().jsonBody().at(0)["nomComplet"], "status changed");
  EXPECT_FALSE(pending("Client").contains(5));
}

TEST_F(CollectionExchangeTest, RecordsSentWithoutAnIdNeverTakeAnIdGivenToAnother) {
  const auto storeNew = [&](const std::string& name) {
    store(Client{.id = getId(), .structureId = kStructureId, .nomComplet = name});
  };
  const auto pullOneWithoutId = [&](const std::string& name) {
    backend.script("/api/sync/clients", Answer::json(200, Json::array({withoutId(name)})).once());
    runTask(synchroniser->syncClientSchema(0));
  };
  {
    SCOPED_TRACE("the pull first, then a new record with the clock at the origin");
    ScopedClock origin(DateTime::local(2023, 4, 16, 17, 52));
    pullOneWithoutId("pulled");
    storeNew("new");
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"new", "pulled"}));
  }
  db->collection<Client>().clear();
  {
    SCOPED_TRACE("a new record, the pull, another new record within one millisecond");
    ScopedClock frozen(DateTime::utc(2024, 5, 1, 8, 0).toLocal());
    storeNew("first");
    pullOneWithoutId("pulled");
    storeNew("second");
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"first", "pulled", "second"}));
  }
}

TEST_F(CollectionExchangeTest, AReplyRecordWhoseIdIsTheLowestIntegerIsSkipped) {
  Json lowest = backendClient(7, "lowest", 1000);
  lowest["id"] = std::numeric_limits<std::int64_t>::min();
  backend.script("/api/sync/clients",
                 Answer::json(200, Json::array({lowest, backendClient(8, "Binta", 1000)})).once());
  ::testing::internal::CaptureStderr();
  runTask(synchroniser->syncClientSchema(0));
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(storedNames(), std::vector<std::string>{"Binta"});
  EXPECT_NE(errors.find("RecordReadError"), std::string::npos) << errors;
}

TEST_F(CollectionExchangeTest, ARecordOfAnotherAccountNeverReplacesOursNorIsListed) {
  constexpr const char* kOther = "0therAcc0untC0de000000000000000000000000";
  store(Client{.id = 501, .apiObjetId = kAccount, .structureId = kStructureId,
               .nomComplet = "ours"});
  Json overOurs = backendClient(501, "theirs", 1000);
  overOurs["apiObjetId"] = kOther;
  overOurs["structureId"] = 999;
  Json claimingOurStructure = backendClient(502, "intruder", 1000);
  claimingOurStructure["apiObjetId"] = kOther;
  Json withoutAccount = backendClient(503, "no code", 1000);
  withoutAccount.erase("apiObjetId");
  backend.script("/api/sync/clients",
                 Answer::json(200, Json::array({overOurs, claimingOurStructure, withoutAccount,
                                                backendClient(504, "Binta", 1000)}))
                     .once());
  ::testing::internal::CaptureStderr();
  runTask(synchroniser->syncClientSchema(0));
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Binta", "ours"}));
  EXPECT_EQ(stored<Client>(501).structureId, kStructureId);
  EXPECT_NE(errors.find("Client 501"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Client 502"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Client 503"), std::string::npos) << errors;
  EXPECT_EQ(errors.find(kOther), std::string::npos) << errors;
  EXPECT_EQ(errors.find(kAccount), std::string::npos) << errors;

  // The public catalogue is every account's, but never over an entry of ours.
  store(Catalogue{.id = 601, .apiObjetId = kAccount, .structureId = kStructureId,
                  .isPublic = true, .label = "our creation"});
  const auto entry = [&](std::int64_t id, const char* label, bool isPublic) {
    return Json{{"id", id},         {"apiObjetId", kOther}, {"structureId", 999},
                {"isPublic", isPublic}, {"label", label},   {"updateAt", 1000}};
  };
  backend.script("/api/sync/catalogues",
                 Answer::json(200, Json::array({entry(601, "over ours", true),
                                                entry(602, "public", true),
                                                entry(603, "private", false)}))
                     .once());
  ::testing::internal::CaptureStderr();
  runTask(synchroniser->syncCatalogueSchema(0));
  ::testing::internal::GetCapturedStderr();
  std::vector<std::string> labels;
  for (const Catalogue& c : db->collection<Catalogue>().getAll()) labels.push_back(c.label.value_or(""));
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<std::string>{"our creation", "public"}));
}

// With our client 601 stored, a reply copy of it replaces it only when it
// carries our code and a structure the account holds.
TEST_F(CollectionExchangeTest, AReplyRecordReplacesOursOnlyWithOurCodeAndOneOfOurStructures) {
  constexpr const char* kOther = "0therAcc0untC0de000000000000000000000000";
  store(Structure{.id = 11, .apiObjetId = kAccount, .name = "Annexe"});
  store(Structure{.id = 12, .apiObjetId = kOther, .name = "Ailleurs"});
  const auto copy = [](Json fields) {
    Json j{{"id", 601}, {"nomComplet", "theirs"}, {"updateAt", 1000}};
    j.update(fields);
    return j;
  };
  struct Case {
    const char* what;
    Json reply;
    bool replaces;
  };
  const Case cases[] = {
      {"no code", copy({{"structureId", kStructureId}}), false},
      {"a null code", copy({{"apiObjetId", nullptr}, {"structureId", kStructureId}}), false},
      {"an empty code", copy({{"apiObjetId", ""}, {"structureId", kStructureId}}), false},
      {"neither code nor structure", copy(Json::object()), false},
      {"deleted, no code", copy({{"structureId", kStructureId}, {"deleteAt", 2000}}), false},
      {"our code, no structure", copy({{"apiObjetId", kAccount}}), false},
      {"our code, a structure unknown here",
       copy({{"apiObjetId", kAccount}, {"structureId", 999}}), false},
      {"our code, another account's structure",
       copy({{"apiObjetId", kAccount}, {"structureId", 12}}), false},
      {"another code, our structure", copy({{"apiObjetId", kOther}, {"structureId", kStructureId}}),
       false},
      {"our code and structure", copy({{"apiObjetId", kAccount}, {"structureId", kStructureId}}),
       true},
      {"our code, our other structure", copy({{"apiObjetId", kAccount}, {"structureId", 11}}),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store(Client{.id = 601, .apiObjetId = kAccount, .structureId = kStructureId,
                 .nomComplet = "ours"});
    backend.script("/api/sync/clients", Answer::json(200, Json::array({c.reply})).once());
    ::testing::internal::CaptureStderr();
    runTask(synchroniser->syncClientSchema(0));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    const Client kept = stored<Client>(601);
    EXPECT_EQ(kept.nomComplet, c.replaces ? "theirs" : "ours");
    if (!c.replaces) {
      EXPECT_EQ(kept.structureId, kStructureId);
      EXPECT_FALSE(kept.deleteAt);
      EXPECT_NE(errors.find("Client 601"), std::string::npos) << errors;
    }
    EXPECT_EQ(errors.find(kAccount), std::string::npos) << errors;
  }

  // Structures have no structure of their own: the code decides. A user
  // account may have none yet, but never one the account does not hold.
  backend.script("/api/sync/structures",
                 Answer::json(200, Json::array({Json{{"id", 11}, {"apiObjetId", kAccount},
                                                     {"name", "Annexe renommée"}},
                                                Json{{"id", 13}, {"name", "sans code"}},
                                                Json{{"id", 14}, {"apiObjetId", kOther}}}))
                     .once());
  const auto user = [](std::int64_t id, Json fields) {
    Json j{{"id", id}, {"phone", "69000000" + std::to_string(id)}, {"role", "MANAGER"}};
    j.update(fields);
    return j;
  };
  backend.script(
      "/api/sync/user_accounts",
      Answer::json(200, Json::array({user(21, {{"apiObjetId", kAccount}, {"structureId", 11}}),
                                     user(22, {{"apiObjetId", kAccount}}),
                                     user(23, {{"structureId", kStructureId}}),
                                     user(24, {{"apiObjetId", kAccount}, {"structureId", 12}})}))
          .once());
  ::testing::internal::CaptureStderr();
  runTask(synchroniser->syncStructureSchema(0));
  runTask(synchroniser->syncUserAccountSchema(0));
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(stored<Structure>(11).name, "Annexe renommée");
  EXPECT_FALSE(db->collection<Structure>().get(13));
  EXPECT_FALSE(db->collection<Structure>().get(14));
  std::vector<std::int64_t> users;
  for (const UserAccount& u : db->collection<UserAccount>().getAll()) users.push_back(*u.id);
  EXPECT_EQ(users, (std::vector<std::int64_t>{21, 22}));
}

// While the current structure has no id (the backend holds none of the
// account's), this device writes its records without a structure: a reply
// copy without one is taken back then, and only then; the code still decides.
TEST_F(CollectionExchangeTest, ARecordWithoutStructureIsTakenWhileTheCurrentStructureHasNoId) {
  constexpr const char* kOther = "0therAcc0untC0de000000000000000000000000";
  const auto client = [](std::int64_t id, Json fields) {
    Json j{{"id", id}, {"nomComplet", "client " + std::to_string(id)}, {"updateAt", 1000}};
    j.update(fields);
    return j;
  };
  const Json reply = Json::array({client(701, {{"apiObjetId", kAccount}}),
                                  client(702, {{"apiObjetId", kAccount}, {"structureId", nullptr}}),
                                  client(703, {{"apiObjetId", kOther}}),
                                  client(704, Json::object()),
                                  client(705, {{"apiObjetId", kAccount}, {"structureId", 999}}),
                                  client(706, {{"apiObjetId", kAccount},
                                               {"structureId", kStructureId}})});
  const struct {
    const char* what;
    bool withStructure;
    std::vector<std::int64_t> stored;
  } cases[] = {
      {"no current structure", false, {701, 702, 706}},
      {"a current structure", true, {706}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    db->write([&](objectdb::WriteTxn& txn) {
      for (const Client& old : db->collection<Client>().getAll(txn)) {
        db->collection<Client>().remove(txn, *old.id);
      }
    });
    *session->currentStructure =
        c.withStructure ? Structure{.id = kStructureId, .name = "Atelier"} : Structure{};
    backend.script("/api/sync/clients", Answer::json(200, reply).once());
    ::testing::internal::CaptureStderr();
    runTask(synchroniser->syncClientSchema(0));
    ::testing::internal::GetCapturedStderr();
    std::vector<std::int64_t> ids;
    for (const Client& kept : db->collection<Client>().getAll()) ids.push_back(*kept.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.stored);
  }
}

// A reply of many tiny records no account owns: none is stored, the error log
// names a few and counts the rest, and the full synchronisation pushes back
// nothing that was only pulled.
TEST_F(CollectionExchangeTest, TinyRecordsOfNoOwnerAreNotStoredAndPulledOnesNotPushedBack) {
  store(Client{.id = 601, .apiObjetId = kAccount, .structureId = kStructureId,
               .nomComplet = "ours"});
  std::string body = "[";
  for (int id = 1; id <= 20000; ++id) body += "{\"id\":" + std::to_string(id) + "},";
  body += backendClient(602, "pulled", 1000).dump() + "]";
  backend.script("/api/sync/clients", Answer::reply(200, QByteArray::fromStdString(body)).once());
  ::testing::internal::CaptureStderr();
  runTask(synchroniser->syncClientSchema(0));
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"ours", "pulled"}));
  EXPECT_LT(std::count(errors.begin(), errors.end(), '\n'), 30) << errors.substr(0, 2000);
  EXPECT_NE(errors.find("Client 1: a record without the account's code was skipped"),
            std::string::npos);
  EXPECT_NE(errors.find("Client: 19980 more records of the reply were skipped"),
            std::string::npos);

  // The full synchronisation pushes the local changes, of every structure;
  // records that were only pulled, or whose change the backend took, stay here.
  db->write([&](objectdb::WriteTxn& txn) {
    Client changed{.id = 603, .apiObjetId = kAccount, .structureId = 99, .nomComplet = "edited"};
    db->collection<Client>().put(txn, changed);
    PendingChanges::mark(txn, Client::kClassName, 603);
  });
  backend.script("/api/sync/clients", Answer::json(200, Json::array()).once());
  runTask(synchroniser->syncEveryStored("Client"));
  const Json pushed = backend.journal().back().jsonBody();
  ASSERT_EQ(pushed.size(), 1u) << pushed.dump().substr(0, 200);
  EXPECT_EQ(pushed[0]["id"], 603);
  EXPECT_TRUE(pending("Client").empty());
}

// One record of hundreds of thousands of embedded objects or texts, or of a
// text past the stored-object limit, is refused while it is read, with one line in the
// error log; the reply's other records are stored, a long one among them.
TEST_F(CollectionExchangeTest, AGiantReplyRecordIsRefusedWhileReadAndTheOthersStored) {
  QSettings settings(QString::fromStdString((dir.path() / "settings.ini").string()),
                     QSettings::IniFormat);
  settings.setValue("backend/receiveTimeoutMs", 20000);
  settings.setValue("backend/maxReplyBytes", 24 * 1024 * 1024);
  client = std::make_shared<HttpClient>(HttpOptions::fromSettings(settings));
  makeSynchroniser();

  const auto record = [](std::int64_t id, const std::string& more) {
    return "{\"id\":" + std::to_string(id) + ",\"apiObjetId\":\"" + kAccount +
           "\",\"structureId\":" + std::to_string(kStructureId) + more + "}";
  };
  const auto many = [](const std::string& value, int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + value;
    return out + "]";
  };
  const std::string status = ",\"commandeStatus\":\"EN_COURS\"";
  struct Case {
    const char* path;
    std::string giant;
    const char* line;
  };
  const Case cases[] = {
      {"/api/sync/commandes", record(12, status + ",\"equipements\":" + many("{}", 200000)),
       "Commande 12: a record too large to read was skipped"},
      {"/api/sync/catalogues", record(12, ",\"urlsImages\":" + many("\"\"", 400000)),
       "Catalogue 12: a record too large to read was skipped"},
      {"/api/sync/catalogues",
       record(12, ",\"label\":\"" + std::string(std::size_t{17} << 20, 'a') + "\""),
       "Catalogue 12: a record whose stored form would reach 16 MiB was skipped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const bool order = std::string_view(c.path) == "/api/sync/commandes";
    const std::string others = order ? status + ",\"equipements\":" + many("{\"name\":\"vis\"}", 5000)
                                     : ",\"urlsImages\":" + many("\"u\"", 50000);
    const std::string body = "[" + record(11, order ? status : "") + "," + c.giant + "," +
                             record(13, others) + "]";
    backend.script(c.path, Answer::reply(200, QByteArray::fromStdString(body)).once());
    ::testing::internal::CaptureStderr();
    if (order) {
      runTask(synchroniser->syncCommandeSchema(0));
    } else {
      runTask(synchroniser->syncCatalogueSchema(0));
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string(c.line) + "\n");
    if (order) {
      EXPECT_TRUE(db->collection<Commande>().get(11));
      EXPECT_FALSE(db->collection<Commande>().get(12));
      EXPECT_EQ(stored<Commande>(13).equipements->size(), 5000u);
    } else {
      EXPECT_TRUE(db->collection<Catalogue>().get(11));
      EXPECT_FALSE(db->collection<Catalogue>().get(12));
      EXPECT_EQ(stored<Catalogue>(13).urlsImages->size(), 50000u);
    }
  }
}

// One bit of a layout the sync reads through, planted while the store is closed: the retired
// byte or the slot of the clients' names, the retired byte of the unsent changes' record ids.
// The open mends it from its proof: the three pending clients are sent with their names, the
// backend's older copies replace none of them. Where nothing proves it (the proof's copy off
// too), the store does not open, so nothing is sent.
TEST_F(CollectionExchangeTest, NothingIsSentThroughALayoutItsProofDoesNotHold) {
  const DateTime at = DateTime::utc(2024, 5, 1, 8, 0).toLocal();
  using Edit = std::function<void(MDB_txn*, MDB_dbi)>;
  // A bit of the field `field` of the layout under `key`, `back` bytes before its name.
  const auto fieldBit = [](std::string key, std::string field, std::size_t back,
                           unsigned char bit) -> Edit {
    return [key, field, back, bit](MDB_txn* txn, MDB_dbi meta) {
      std::string value(*objectdb::lmdb::metaGet(txn, meta, key));
      const std::size_t name = value.find(field);
      ASSERT_NE(name, std::string::npos);
      value[name - back] = char(value[name - back] ^ bit);
      objectdb::lmdb::metaPut(txn, meta, key, value);
    };
  };
  const Edit retiredName = fieldBit("layout/c/Client", "nomComplet", 9, 0x01);
  const struct {
    const char* name;
    std::vector<Edit> edits;
    bool opens = true;
  } rows[] = {
      {"the retired byte of the clients' names", {retiredName}},
      {"the slot of the clients' names", {fieldBit("layout/c/Client", "nomComplet", 8, 0x01)}},
      {"the retired byte of the unsent changes' record ids",
       {fieldBit("layout/c/PendingChange", "recordId", 9, 0x01)}},
      {"the clients' layout and its proof's copy",
       {retiredName, fieldBit("proof/layout/c/Client", "nomComplet", 8, 0x01)}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    waitIdle();
    backend.reset();
    db->write([&](objectdb::WriteTxn& txn) {
      for (const std::int64_t id : {5, 6, 7}) {
        Client local{.id = id, .apiObjetId = kAccount, .structureId = kStructureId,
                     .nomComplet = "local " + std::to_string(id), .updateAt = at};
        db->collection<Client>().put(txn, local);
        PendingChanges::mark(txn, Client::kClassName, id);
        backend.putRecord("clients", backendClient(id, "backend " + std::to_string(id),
                                                   at.millisecondsSinceEpoch() - 1000));
      }
    });
    ServiceLocator::instance().remove<SynchronisationSmartRepository>();
    ServiceLocator::instance().remove<objectdb::ObjectDb>();
    synchroniser.reset();
    db.reset();
    {
      MDB_env* env = nullptr;
      ASSERT_EQ(mdb_env_create(&env), MDB_SUCCESS);
      mdb_env_set_maxdbs(env, 256);
      mdb_env_set_mapsize(env, std::size_t(256) << 20);
      const std::string file = store::localDatabaseFile(dir.path()).string();
      ASSERT_EQ(mdb_env_open(env, file.c_str(), MDB_NOSUBDIR, 0600), MDB_SUCCESS);
      MDB_txn* txn = nullptr;
      ASSERT_EQ(mdb_txn_begin(env, nullptr, 0, &txn), MDB_SUCCESS);
      MDB_dbi meta = 0;
      ASSERT_EQ(mdb_dbi_open(txn, "_meta", 0, &meta), MDB_SUCCESS);
      for (const Edit& edit : row.edits) edit(txn, meta);
      ASSERT_EQ(mdb_txn_commit(txn), MDB_SUCCESS);
      mdb_env_close(env);
    }
    if (!row.opens) {
      EXPECT_THROW(openDatabase(), objectdb::CatalogueError);
      std::filesystem::remove(store::localDatabaseFile(dir.path()));
      openDatabase();
      makeSynchroniser();
      EXPECT_TRUE(backend.requestsTo("/api/sync/clients").empty());
      continue;
    }
    openDatabase();
    makeSynchroniser();
    EXPECT_EQ(pending("Client").size(), 3u);
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(runTask(synchroniser->syncClientSchema(0)));
    ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(backend.requestsTo("/api/sync/clients").empty());
    std::vector<std::string> sent;
    for (const Json& r : backend.requestsTo("/api/sync/clients").front().jsonBody()) {
      sent.push_back(r.contains("nomComplet") && r["nomComplet"].is_string()
                         ? std::string(r["nomComplet"])
                         : std::string("(none)"));
    }
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"local 5", "local 6", "local 7"}));
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"local 5", "local 6", "local 7"}));
  }
}

// A pending client whose stored bytes no longer read is never sent: the others
// are pushed. The backend's copy of it, pulled, is stored so that the client
// shows; its bytes are kept aside, its change is dropped, and the store tells
// it once.
TEST_F(CollectionExchangeTest, AnUnreadablePendingRecordIsNeverSentAndGivesWayToTheBackendsCopy) {
  const DateTime at = DateTime::utc(2024, 5, 1, 8, 0).toLocal();
  db->write([&](objectdb::WriteTxn& txn) {
    for (const std::int64_t id : {5, 6, 7}) {
      Client local{.id = id, .apiObjetId = kAccount, .structureId = kStructureId,
                   .nomComplet = "local " + std::to_string(id), .updateAt = at};
      db->collection<Client>().put(txn, local);
      PendingChanges::mark(txn, Client::kClassName, id);
    }
  });
  const test::SlotOf slot = [this](const char* name) {
    return db->collectionCore("Client").property(name)->slot;
  };
  test::damageStoredObject(*db, "Client", 6, [&](test::StoredBytes& b) {
    test::unreadableFlips()[1].flip(b, slot);  // a text offset past the object
  });

  ::testing::internal::CaptureStderr();
  EXPECT_NO_THROW(runTask(synchroniser->syncClientSchema(0)));
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("Record 6 of \"Client\" left out"), std::string::npos) << errors;
  std::vector<std::string> sent;
  for (const Json& r : backend.requestsTo("/api/sync/clients").back().jsonBody()) {
    sent.push_back(r["nomComplet"]);
  }
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(sent, (std::vector<std::string>{"local 5", "local 7"}));
  EXPECT_EQ(pending("Client"), (PendingChanges::Versions{{6, 1}}));
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"local 5", "local 7"}));

  const std::string damaged = db->read([&](const objectdb::Txn& txn) {
    const auto bytes = db->collectionCore("Client").getBytes(txn, 6);
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  });
  std::vector<std::int64_t> told;
  db->setUnsentListener([&](const std::string&, std::int64_t id) { told.push_back(id); });
  backend.putRecord("clients", backendClient(6, "backend 6", at.millisecondsSinceEpoch() + 1000));
  for (int pull = 0; pull < 2; ++pull) {
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(runTask(synchroniser->syncClientSchema(0)));
    ::testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"backend 6", "local 5", "local 7"}));
  EXPECT_TRUE(pending("Client").empty());
  EXPECT_EQ(told, std::vector<std::int64_t>{6});
  const auto aside = db->read([&](const objectdb::Txn& txn) { return db->setAside(txn); });
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(aside[0].collection, "Client");
  EXPECT_EQ(aside[0].bytes, damaged);
}

// A pending edit that the mend set aside meets a pull of an older copy, whatever the key it was
// kept under: its place, a key size off by one byte cutting the place short or running on into
// the value, or its bare id. Where its bytes read as the client it is put back, stays pending and
// is sent once; where they do not, the backend's copy is stored, the bytes stay aside, the change
// is dropped and the store tells it once.
TEST_F(CollectionExchangeTest, APendingEditTheMendSetAsideIsPutBackOrToldNeverSilentlyReplaced) {
  using Key = test::AsideKey;
  const Key whole = [](const std::string& p, const std::string&) { return p; };
  const Key cutShort = [](const std::string& p, const std::string&) {
    return p.substr(0, p.size() - 1);
  };
  const Key runOn = [](const std::string& p, const std::string& b) { return p + b.substr(0, 1); };
  const Key bareId = [](const std::string& p, const std::string&) {
    return p.substr(p.size() - 8);
  };
  const struct {
    const char* what;
    Key key;
    bool readable;
  } cases[] = {
      {"its place", whole, true},
      {"one byte short", cutShort, true},
      {"one byte long", runOn, true},
      {"its bare id", bareId, true},
      {"one byte short, unreadable", cutShort, false},
      {"its place, unreadable", whole, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    db->write([&](objectdb::WriteTxn& txn) { db->clearAll(txn); });
    changeLocally("local edit", DateTime::fromMillisecondsSinceEpoch(2'000'000));
    const std::string kept = test::setAsideAs(*db, "Client", 5, c.key, c.readable);
    ASSERT_FALSE(db->collection<Client>().get(5));
    std::vector<std::int64_t> told;
    db->setUnsentListener([&](const std::string&, std::int64_t id) { told.push_back(id); });
    const auto carried = [&] {
      std::size_t edits = 0;
      for (const auto& request : backend.requestsTo("/api/sync/clients")) {
        for (const Json& r : request.jsonBody()) edits += r["nomComplet"] == "local edit";
      }
      return edits;
    };
    const std::size_t carriedBefore = carried();
    for (int pull = 0; pull < 3; ++pull) {
      backend.script(
          "/api/sync/clients",
          Answer::json(200, pull == 0 ? Json::array({backendClient(5, "backend", 1'000'000)})
                                      : Json::array())
              .once());
      ::testing::internal::CaptureStderr();
      ::testing::internal::CaptureStdout();
      runTask(synchroniser->syncClientSchema(0));
      ::testing::internal::GetCapturedStdout();
      ::testing::internal::GetCapturedStderr();
    }
    const auto aside = db->read([&](const objectdb::Txn& txn) { return db->setAside(txn); });
    if (c.readable) {
      EXPECT_EQ(stored<Client>(5).nomComplet, "local edit");
      EXPECT_EQ(carried() - carriedBefore, 1u);
      EXPECT_TRUE(pending("Client").empty()) << "accepted once sent";
      EXPECT_TRUE(told.empty());
      EXPECT_TRUE(aside.empty());
    } else {
      EXPECT_EQ(stored<Client>(5).nomComplet, "backend");
      EXPECT_EQ(carried() - carriedBefore, 0u);
      EXPECT_TRUE(pending("Client").empty());
      EXPECT_EQ(told, std::vector<std::int64_t>{5});
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(aside[0].bytes, kept);
    }
  }
}

// A route refused at every push beside a change that stays pending after a
// 200 (a client whose stored bytes no longer read, left out of its push),
// after a refused push or after pushes left unsent offline: a request that
// succeeds starts one retry, which its own outcomes never start again; the
// refused route is then retried only once a wait that doubles at each
// failure is over, each wait written in the error log. The client left out
// brings no request of its own beyond the one retry after the offline spell.
// The time is the fake clock's; a pull of the clients succeeds every 250 ms.
TEST_F(CollectionExchangeTest, ARefusedRouteIsRetriedAfterLongerWaitsAndNothingLoops) {
  struct Case {
    bool offline;
    // The refused route's requests seen by 0.25, 5, 15 and 35 s, then by 40
    // and 60 s once it accepts.
    std::vector<std::size_t> refused;
  };
  // Offline, the first try is in the retry at 0 s (a note pending after the
  // suppliers answers meanwhile), the second with the next success.
  for (const Case& c : {Case{false, {1, 1, 2, 3, 4, 4}}, Case{true, {1, 2, 3, 4, 5, 5}}}) {
    SCOPED_TRACE(c.offline ? "offline" : "refused");
    std::int64_t elapsedMs = 0;
    const DateTime start = DateTime::utc(2024, 5, 1, 8, 0).toLocal();
    ScopedClock clock([&] { return start.addMicroseconds(elapsedMs * 1000); });
    backend.reset();
    makeSynchroniser();
    changeLocally("unreadable", start);
    test::damageStoredObject(*db, "Client", 5, [&](test::StoredBytes& b) {
      test::unreadableFlips()[1].flip(b, [this](const char* name) {
        return db->collectionCore("Client").property(name)->slot;
      });
    });
    db->write([&](objectdb::WriteTxn& txn) {
      Fourniseur supplier{.id = 8, .apiObjetId = kAccount, .structureId = kStructureId,
                          .nom = "Diallo", .updateAt = start};
      db->collection<Fourniseur>().put(txn, supplier);
      PendingChanges::mark(txn, Fourniseur::kClassName, 8);
      Notes note{.id = 9, .apiObjetId = kAccount, .structureId = kStructureId};
      if (c.offline) db->collection<Notes>().put(txn, note);
      if (c.offline) PendingChanges::mark(txn, Notes::kClassName, 9);
    });
    backend.script("/api/sync/fourniseurs", Answer::json(500, Json{{"message", "panne"}}));

    ::testing::internal::CaptureStderr();
    if (c.offline) {
      synchroniser->unreachable();
    } else {
      EXPECT_ANY_THROW(runTask(synchroniser->syncFourniseurSchema(8)));
      backend.clearJournal();
    }
    std::size_t pulls = 0;
    const auto refusedUntil = [&](std::int64_t untilMs) {
      for (; elapsedMs < untilMs; elapsedMs += 250) {
        runTask(synchroniser->syncClientSchema(0));
        ++pulls;
        waitIdle();
      }
      return backend.requestsTo("/api/sync/fourniseurs").size();
    };
    std::vector<std::size_t> refused;
    for (const std::int64_t until : {250, 5000, 15000, 35000}) refused.push_back(refusedUntil(until));
    backend.clearScripts();
    for (const std::int64_t until : {40000, 60000}) refused.push_back(refusedUntil(until));
    EXPECT_EQ(refused, c.refused);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    for (const char* wait : {"failed; its changes go again with the next request that succeeds",
                             "failed 2 times in a row; the next try in 5 s",
                             "failed 3 times in a row; the next try in 10 s",
                             "failed 4 times in a row; the next try in 20 s"}) {
      EXPECT_NE(errors.find(std::string("/api/sync/fourniseurs ") + wait), std::string::npos)
          << wait << "\n" << errors;
    }
    EXPECT_TRUE(pending("Fourniseur").empty());
    EXPECT_TRUE(pending("Notes").empty());
    EXPECT_EQ(pending("Client").size(), 1u);
    EXPECT_TRUE(pending("Client").contains(5));
    const std::size_t retried = c.offline ? 1 : 0;
    EXPECT_EQ(backend.requestsTo("/api/sync/clients").size(), pulls + retried);
    EXPECT_EQ(backend.requestsTo("/api/sync/notes").size(), retried);
    EXPECT_EQ(backend.journal().size(), pulls + 2 * retried + c.refused.back());
  }

  std::vector<std::int64_t> waits;
  for (const int failures : {1, 2, 3, 4, 7, 8, 1000}) {
    waits.push_back(CollectionExchange::retryWaitMs(failures));
  }
  EXPECT_EQ(waits,
            (std::vector<std::int64_t>{0, 5000, 10000, 20000, 160000, 300000, 300000}));
}

// Replies of 16 MiB and more: a client that takes them, and an order or
// catalogue entry of the account.
class LargeReplyTest : public CollectionExchangeTest {
 protected:
  void SetUp() override {
    CollectionExchangeTest::SetUp();
    QSettings settings(QString::fromStdString((dir.path() / "large.ini").string()),
                       QSettings::IniFormat);
    settings.setValue("backend/url", QString::fromStdString(backend.baseUrl()));
    settings.setValue("backend/receiveTimeoutMs", 20000);
    settings.setValue("backend/maxReplyBytes", 24 * 1024 * 1024);
    client = std::make_shared<HttpClient>(HttpOptions::fromSettings(settings));
    makeSynchroniser();
  }
  static std::string record(std::int64_t id, const std::string& more) {
    return "{\"id\":" + std::to_string(id) + ",\"apiObjetId\":\"" + kAccount +
           "\",\"structureId\":" + std::to_string(kStructureId) + more + "}";
  }
  // A local change of `id` waiting for its push, which the reply answers.
  template <class R>
  void pendingLocal(std::int64_t id) {
    R local{};
    local.id = id;
    local.apiObjetId = kAccount;
    local.structureId = kStructureId;
    if constexpr (std::is_same_v<R, Commande>) local.commandeStatus = CommandeStatus::EN_COURS;
    db->write([&](objectdb::WriteTxn& txn) {
      db->collection<R>().put(txn, local);
      PendingChanges::mark(txn, R::kClassName, id);
    });
  }
  // Pulls `body` from `path`; the error log's lines.
  std::vector<std::string> pull(const char* path, const std::string& body, bool order) {
    backend.script(path, Answer::reply(200, QByteArray::fromStdString(body)).once());
    ::testing::internal::CaptureStderr();
    if (order) {
      runTask(synchroniser->syncCommandeSchema(0));
    } else {
      runTask(synchroniser->syncCatalogueSchema(0));
    }
    std::vector<std::string> lines;
    std::istringstream log(::testing::internal::GetCapturedStderr());
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }
};

// An order whose stored form is just at or under the stored-object limit,
// its enumerations (its status and those its embedded objects take by
// default) stored as their names: it is stored, or left out alone with one
// line in the error log; the reply's other records are stored and the
// change it answers acknowledged.
TEST_F(LargeReplyTest, AnOrderAtTheStoredLimitsEdgeIsStoredOrLeftOutAlone) {
  const auto edge = [](std::size_t textBytes) {
    return record(12, ",\"commandeStatus\":\"EN_COURS\",\"userAccount\":{\"role\":\"EMPLOYER\",\"firstName\":\"" +
                          std::string(textBytes, 'a') +
                          "\"},\"fourniseurAccount\":{},\"equipements\":[{},{}]");
  };
  // The stored length of the order with a text of one byte.
  Commande probe = *record::fromJson<Commande>(parseJson(edge(1)));
  probe.id = 999;
  db->collection<Commande>().put(probe);
  const std::size_t oneByte = db->read([&](const objectdb::Txn& txn) {
    return db->collectionCore("Commande").getBytes(txn, 999)->size();
  });
  const std::string status = ",\"commandeStatus\":\"EN_COURS\"";
  for (const std::size_t under : {0u, 1u, 21u, 31u}) {
    const std::size_t length = objectdb::kMaxOffset - under;
    SCOPED_TRACE("a stored form of the limit - " + std::to_string(under));
    pendingLocal<Commande>(14);
    const std::vector<std::string> log =
        pull("/api/sync/commandes",
             "[" + record(11, status) + "," + edge(length - oneByte + 1) + "," +
                 record(13, status) + "," + record(14, status) + "]",
             true);
    for (const std::int64_t id : {11, 13, 14}) EXPECT_TRUE(db->collection<Commande>().get(id));
    EXPECT_TRUE(pending("Commande").empty());
    if (under == 0 || !db->collection<Commande>().get(12)) {
      EXPECT_FALSE(db->collection<Commande>().get(12));
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0].rfind("Commande 12: ", 0), 0u) << log[0];
    } else {
      EXPECT_TRUE(log.empty());
      db->write([&](objectdb::WriteTxn& txn) { db->collectionCore("Commande").remove(txn, 12); });
    }
  }
}

// A record that passes the reader's measure but that the store still cannot
// write (a text list element given as an object, whose text form passes the
// text limit) is left out alone: the others are stored, the change the reply
// answers acknowledged, and no pull fails on it again.
TEST_F(LargeReplyTest, ARecordTheStoreCannotWriteIsLeftOutAlone) {
  const std::string body =
      "[" + record(11, "") + "," +
      record(12, ",\"urlsImages\":[\"u\",{\"k\":\"" + std::string(std::size_t{17} << 20, 'a') +
                     "\"}]") +
      "," + record(13, ",\"urlsImages\":[\"v\"]") + "," + record(14, "") + "]";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    pendingLocal<Catalogue>(14);
    const std::vector<std::string> log = pull("/api/sync/catalogues", body, false);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0],
              "Catalogue 12: a record the store cannot hold (A text of 16777216 bytes or more "
              "cannot be written) was skipped");
    EXPECT_TRUE(db->collection<Catalogue>().get(11));
    EXPECT_FALSE(db->collection<Catalogue>().get(12));
    EXPECT_EQ(*stored<Catalogue>(13).urlsImages, std::vector<std::string>{"v"});
    EXPECT_TRUE(db->collection<Catalogue>().get(14));
    EXPECT_TRUE(pending("Catalogue").empty());
  }
}

}  // namespace
}  // namespace zelvora
