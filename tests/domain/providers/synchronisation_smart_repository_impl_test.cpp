// The collection operations over real HTTP against the loopback backend and a
// real database: paths, query parameters, bodies, session refresh, products
// and services, and replies that are bad in every way.
#include "domain/providers/synchronisation_smart_repository_impl.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sync_fixture.h"

namespace zelvora {
namespace {

using namespace std::chrono_literals;
using test::Answer;
using test::kAccount;
using test::kStructureId;
using test::kUserId;
using test::runTask;

// Runs the synchroniser's operations against a loopback backend and a real database, and checks
// both ends of the exchange. A test seeds the database, the backend or a scripted answer, runs an
// operation to its end with runTask, then reads the backend's journal, the stored records and,
// where it matters, the session or the captured output. The journal grows with every request until
// clearJournal, so indexes and counts into it depend on the calls made before. Tests that need a
// shorter time-out or a larger reply cap call answerWithin first, because it replaces the client
// and the synchroniser.
class SynchronisationSmartRepositoryTest : public test::SyncFixture {};

// One collection operation as the table test runs it.
struct PullCase {
  const char* operation;
  // A pointer to a member of the interface, so the table can hold any operation that takes one id
  // and gives a size.
  QCoro::Task<std::int64_t> (SynchronisationSmartRepository::*pull)(std::int64_t);
  const char* path;
  const char* collection;  // as the backend names it
  // False for structures alone: their request must carry no structureId at all, not an empty one.
  bool withStructureId;
  // The record type survives only inside these two function pointers, which lets cases of
  // different types share one array.
  std::size_t (*count)(objectdb::ObjectDb&);
  std::uint64_t (*size)(objectdb::ObjectDb&);
};

// R appears in no parameter, so each call has to name it. The two lambdas capture nothing, which
// is what allows them to become plain function pointers.
template <class R>
PullCase pullCase(const char* operation,
                  QCoro::Task<std::int64_t> (SynchronisationSmartRepository::*pull)(std::int64_t),
                  const char* path, const char* collection, bool withStructureId = true) {
  return {operation,
          pull,
          path,
          collection,
          withStructureId,
          [](objectdb::ObjectDb& d) { return d.collection<R>().count(); },
          [](objectdb::ObjectDb& d) { return d.collection<R>().sizeInBytes(); }};
}

// Id 0 matches no stored record, so each operation becomes a pull: an empty JSON list goes out and
// the backend's records come back.
TEST_F(SynchronisationSmartRepositoryTest, PullSendsAnEmptyListWithTheCurrentUsersQuery) {
  using S = SynchronisationSmartRepository;
  const PullCase cases[] = {
      pullCase<Structure>("syncStructureSchema", &S::syncStructureSchema, "/api/sync/structures",
                          "structures", false),
      pullCase<UserAccount>("syncUserAccountSchema", &S::syncUserAccountSchema,
                            "/api/sync/user_accounts", "user_accounts"),
      pullCase<Client>("syncClientSchema", &S::syncClientSchema, "/api/sync/clients", "clients"),
      pullCase<Fourniseur>("syncFourniseurSchema", &S::syncFourniseurSchema,
                           "/api/sync/fourniseurs", "fourniseurs"),
      pullCase<Presence>("syncPresenceSchema", &S::syncPresenceSchema, "/api/sync/presences",
                         "presences"),
      pullCase<Tache>("syncTacheSchema", &S::syncTacheSchema, "/api/sync/taches", "taches"),
      pullCase<Notes>("syncNotesSchema", &S::syncNotesSchema, "/api/sync/notes", "notes"),
      pullCase<NotificationMessage>("syncNotificationMessageSchema",
                                    &S::syncNotificationMessageSchema,
                                    "/api/sync/notification_messages", "notification_messages"),
      pullCase<Category>("syncCategorySchema", &S::syncCategorySchema, "/api/sync/categories",
                         "categories"),
      pullCase<Catalogue>("syncCatalogueSchema", &S::syncCatalogueSchema, "/api/sync/catalogues",
                          "catalogues"),
      pullCase<Commande>("syncCommandeSchema", &S::syncCommandeSchema, "/api/sync/commandes",
                         "commandes"),
      pullCase<Facture>("syncFactureSchema", &S::syncFactureSchema, "/api/sync/factures",
                        "factures"),
      pullCase<Depense>("syncDepenseSchema", &S::syncDepenseSchema, "/api/sync/depenses",
                        "depenses"),
  };
  for (const PullCase& c : cases) {
    SCOPED_TRACE(c.operation);
    // The two records give the count of 2 checked below. One shape serves every collection, so
    // role, categoryType and commandeStatus are sent even to types that have no use for them.
    for (const std::int64_t id : {500, 501}) {
      backend.putRecord(c.collection, Json{{"id", id},
                                           {"apiObjetId", kAccount},
                                           {"structureId", kStructureId},
                                           {"role", "EMPLOYER"},
                                           {"categoryType", "PRODUIT"},
                                           {"commandeStatus", "EN_COURS"}});
    }
    // Drops the previous case's request; without this the journal would hold two entries in the
    // second case and the size check would fail.
    backend.clearJournal();

    ::testing::internal::CaptureStdout();
    const std::int64_t size = runTask(((*synchroniser).*c.pull)(0));
    // The capture ends before the checks, since gtest prints its own failure messages to stdout
    // and they would be swallowed.
    const std::string out = ::testing::internal::GetCapturedStdout();

    const auto requests = backend.requestsTo(c.path);
    ASSERT_EQ(requests.size(), 1u);
    // Together with the check above it, this shows that the one request went to the expected path
    // and none went elsewhere.
    EXPECT_EQ(backend.journal().size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].jsonBody(), Json::array());
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(requests[0].queryValue("apiObjetId"), kAccount);
    if (c.withStructureId) {
      EXPECT_EQ(requests[0].queryValue("structureId"), "10");
    } else {
      EXPECT_FALSE(requests[0].queryValue("structureId"));
    }
    EXPECT_EQ(c.count(*db), 2u);
    // The operation returns the collection's size in bytes after the reply is stored, not a number
    // of records; the cast only matches the signed result to the unsigned size.
    EXPECT_EQ(std::uint64_t(size), c.size(*db));
    EXPECT_NE(out.find(std::string("SynchronisationSmartRepositoryImpl ===> ") + c.operation),
              std::string::npos);
    // The operation is logged by name, but the account code sent in the query must not reach the
    // output.
    EXPECT_EQ(out.find(kAccount), std::string::npos);
  }
}

// A push sends the one record with the given id; the reply may bring others, here record 6, which
// the device did not have.
TEST_F(SynchronisationSmartRepositoryTest, PushCarriesTheStoredRecordAndStoresTheBackendsCopies) {
  store(Client{.id = 5, .apiObjetId = kAccount, .structureId = kStructureId, .nomComplet = "Awa"});
  backend.putRecord("clients", backendClient(6, "Binta", 1000));
  // Taken before the sync, because the reply may replace record 5, and read back from the database
  // so that it is compared as stored.
  const Json pushed = record::toJson(stored<Client>(5));

  runTask(synchroniser->syncClientSchema(5));
  ASSERT_EQ(backend.journal().size(), 1u);
  EXPECT_EQ(backend.journal()[0].jsonBody(), Json::array({pushed}));
  EXPECT_EQ(stored<Client>(6).nomComplet, "Binta");
  EXPECT_EQ(backend.records("clients").size(), 2u);

  // An id no stored record has is a pull.
  runTask(synchroniser->syncClientSchema(77));
  // The journal was not cleared, so this second request is at index 1.
  EXPECT_EQ(backend.journal()[1].jsonBody(), Json::array());
}

// Syncing account 2 also brings back account 1, the signed-in one, and that copy must reach the
// session.
TEST_F(SynchronisationSmartRepositoryTest, UsersTravelWithoutCredentialsAndRefreshTheSession) {
  // Set in the session only. The backend's copy of this user has no currentAddress, so the value
  // can survive only if the refresh carries it over.
  session->currentUser->currentAddress = "Rue 12";
  store(UserAccount{.id = 2,
                    .apiObjetId = kAccount,
                    .phone = "690000000",
                    .structureId = kStructureId,
                    .role = UserRole::EMPLOYER,
                    .password = "secret",
                    .accessToken = "token-a",
                    .refreshToken = "token-r"});
  backend.putRecord("user_accounts", Json{{"id", kUserId},
                                          {"apiObjetId", kAccount},
                                          {"structureId", kStructureId},
                                          {"firstName", "Awa"},
                                          {"role", "MANAGER"}});

  ::testing::internal::CaptureStdout();
  runTask(synchroniser->syncUserAccountSchema(2));
  const std::string out = ::testing::internal::GetCapturedStdout();

  const Json sent = backend.journal().at(0).jsonBody().at(0);
  EXPECT_EQ(sent["phone"], "690000000");
  // The keys must be absent from the record, not merely null or empty.
  for (const char* key : {"password", "accessToken", "refreshToken"}) {
    EXPECT_FALSE(sent.contains(key)) << key;
  }
  for (const char* secret : {"secret", "token-a", "token-r", kAccount}) {
    EXPECT_EQ(out.find(secret), std::string::npos) << secret;
  }
  // The stored record keeps its credentials until the backend's copy replaces it.
  EXPECT_EQ(session->currentUser->firstName, "Awa");
  // The first name came from the reply, while the address, which the reply lacks, was kept.
  EXPECT_EQ(session->currentUser->currentAddress, "Rue 12");

  // Structures: only a reply holding the current structure changes it.
  backend.putRecord("structures", Json{{"id", 99}, {"apiObjetId", kAccount}, {"tva", 5.5}});
  // The reply holds structure 99 only; the session is on structure 10, so its name stays Atelier.
  runTask(synchroniser->syncStructureSchema(0));
  EXPECT_EQ(session->currentStructure->name, "Atelier");
  backend.putRecord("structures",
                    Json{{"id", kStructureId}, {"apiObjetId", kAccount}, {"tva", 19.25}});
  runTask(synchroniser->syncStructureSchema(0));
  EXPECT_EQ(session->currentStructure->tva, 19.25);
  // The current structure is replaced as a whole: the reply has no name, so the old one is gone.
  // This differs from the user's currentAddress above, which is kept.
  EXPECT_FALSE(session->currentStructure->name);
  EXPECT_EQ(stored<Structure>(kStructureId).tva, 19.25);
}

// One equipment sync makes two requests, services first and products second, and a pushed record
// travels in the request of its own kind while the other stays a pull.
TEST_F(SynchronisationSmartRepositoryTest, ProductsAndServicesGoToTheirOwnPaths) {
  const auto item = [](std::int64_t id, EquipementType type) {
    // Each item has 2 selected, so a 0 in a sent body shows that the quantity was changed for the
    // push.
    return Equipement{.id = id,
                      .apiObjetId = kAccount,
                      .structureId = kStructureId,
                      .qteSelectionne = 2,
                      .equipementType = type};
  };
  store(item(1, EquipementType::SERVICE));
  store(item(2, EquipementType::PRODUIT));
  store(item(3, EquipementType::SERVICE_DIRECT));
  // Must be called before paths(), which empties the journal it reads from.
  const auto bodyIds = [&](std::size_t request) {
    std::vector<std::int64_t> ids;
    for (const Json& e : backend.journal().at(request).jsonBody()) ids.push_back(e["id"]);
    return ids;
  };
  // Returns the paths in the order of arrival and clears the journal, so the next step counts its
  // requests from index 0 again.
  const auto paths = [&] {
    std::vector<std::string> out;
    for (const auto& r : backend.journal()) out.push_back(r.path);
    backend.clearJournal();
    return out;
  };
  const std::vector<std::string> servicesThenProducts{"/api/sync/services",
                                                      "/api/sync/equipements"};

  ::testing::internal::CaptureStdout();
  runTask(synchroniser->syncEquipementSchema(0));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(bodyIds(0), std::vector<std::int64_t>{});
  EXPECT_EQ(bodyIds(1), std::vector<std::int64_t>{});
  EXPECT_EQ(paths(), servicesThenProducts);
  const std::string line = "SynchronisationSmartRepositoryImpl ===> syncEquipementSchema\n";
  // One log line for each of the two requests, both with the same operation name.
  EXPECT_EQ(out, line + line);

  runTask(synchroniser->syncEquipementSchema(1));
  // Record 1 is a service, so it fills the first request, and the products' request goes out with
  // an empty list.
  EXPECT_EQ(bodyIds(0), std::vector<std::int64_t>{1});
  EXPECT_EQ(bodyIds(1), std::vector<std::int64_t>{});
  EXPECT_EQ(paths(), servicesThenProducts);

  runTask(synchroniser->syncEquipementSchema(2));
  EXPECT_EQ(bodyIds(1), std::vector<std::int64_t>{2});
  EXPECT_EQ(backend.journal().at(1).jsonBody()[0]["qteSelectionne"], 0);
  // Called only to clear the journal.
  paths();

  runTask(synchroniser->syncEquipementSchema(3));  // a direct service is not pushed
  EXPECT_EQ(bodyIds(0), std::vector<std::int64_t>{});
  EXPECT_EQ(bodyIds(1), std::vector<std::int64_t>{});
  paths();

  // Several ids, whatever their type: each by the route of its kind, the
  // direct service with the products.
  const auto storedIds = runTask(synchroniser->syncManyEquipementSchema({3, 1, 2}));
  ASSERT_EQ(backend.journal().size(), 2u);
  // Three ids still make two requests. Service 1 goes alone in the first; product 2 and direct
  // service 3 share the second, although 3 was not pushed when it was asked for by itself.
  EXPECT_EQ(bodyIds(0), std::vector<std::int64_t>{1});
  auto pushed = bodyIds(1);
  // Sorted because the order of the records within a request is not part of what is checked; the
  // same holds for the returned ids below.
  std::sort(pushed.begin(), pushed.end());
  EXPECT_EQ(pushed, (std::vector<std::int64_t>{2, 3}));
  EXPECT_EQ(backend.journal()[1].jsonBody()[0]["qteSelectionne"], 0);
  auto sortedIds = storedIds;
  std::sort(sortedIds.begin(), sortedIds.end());
  EXPECT_EQ(sortedIds, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(paths(), servicesThenProducts);

  // Lists go as they are given, each record by its kind's route; an empty
  // one is a pull of the route asked.
  runTask(synchroniser->syncServices({item(40, EquipementType::PRODUIT)}));
  // Item 40 was never stored and is a product, so syncServices sends it as given, but to the
  // products' path, and makes no request to the services' path.
  EXPECT_EQ(bodyIds(0), std::vector<std::int64_t>{40});
  EXPECT_EQ(paths(), std::vector<std::string>{"/api/sync/equipements"});
  runTask(synchroniser->syncServices({}));
  EXPECT_EQ(paths(), std::vector<std::string>{"/api/sync/services"});
}

// The quantity selected in a sale being made stays on this device: neither
// the product's own push nor a pull of another device's copy clears it.
TEST_F(SynchronisationSmartRepositoryTest, ARepliedProductKeepsItsLocalSelection) {
  // Three selected here and 0 in the backend's copy, so a reply stored as it stands would show up
  // as a lost selection.
  store(Equipement{.id = 2,
                   .apiObjetId = kAccount,
                   .structureId = kStructureId,
                   .qteSelectionne = 3,
                   .qteRestante = 7,
                   .equipementType = EquipementType::PRODUIT});
  runTask(synchroniser->syncEquipementSchema(2));
  // The push carried 0 in place of 3, and the record kept on the device still says 3 after the
  // reply.
  EXPECT_EQ(backend.records("equipements").at(0)["qteSelectionne"], 0);
  EXPECT_EQ(stored<Equipement>(2).qteSelectionne, 3);
  EXPECT_EQ(stored<Equipement>(2).qteRestante, 7);

  // Another device's version is built from the backend's own record: qteRestante goes from 7 to 5
  // and the selection stays 0. The pull has to take the 5 and leave the local 3.
  Json other = backend.records("equipements").at(0);
  other["qteRestante"] = 5;
  other["updateAt"] = "2030-01-01T00:00:00.000";
  backend.putRecord("equipements", other);
  runTask(synchroniser->syncEquipementSchema(0));
  EXPECT_EQ(stored<Equipement>(2).qteRestante, 5);
  EXPECT_EQ(stored<Equipement>(2).qteSelectionne, 3);
}

// Every case must leave the one stored client as it was, whether the operation throws or returns
// normally.
TEST_F(SynchronisationSmartRepositoryTest, BadRepliesStoreNothing) {
  // Lets the hanging answer fail after 0.7 s instead of the fixture's 10 s. The reply cap stays at
  // its default of 4 MiB, which the 5 MiB case exceeds.
  answerWithin(std::chrono::milliseconds(700));
  struct Case {
    const char* what;
    Answer answer;
    // Whether the operation has to throw. When false it returns the unchanged size, and still
    // nothing is stored.
    bool fails;
  };
  const Json valid = backendClient(7, "Awa", 1000);
  // Whole records, more than one put's batch of them, then the text cut short.
  std::string cut = "[";
  // Ids 100 to 399 make 300 whole records, each followed by a comma; the 301st breaks off after
  // its first key. None of the 300 may remain in the database.
  for (int id = 100; id < 400; ++id) cut += backendClient(id, "Awa", 1000).dump() + ",";
  cut += "{\"id\":";
  // The body of the first case, [], would parse as an empty list, yet it has to fail as text. The
  // 201 case is the reverse: it holds a valid record 7 and is no failure, but the record is not
  // stored.
  const Case cases[] = {
      {"text, not JSON", Answer::text(200, "[]"), true},
      {"a JSON object", Answer::json(200, Json{{"id", 7}}), true},
      {"JSON declared, none held", Answer::reply(200, "[{\"id\":"), true},
      {"a list cut short after 300 records", Answer::reply(200, QByteArray::fromStdString(cut)),
       true},
      {"status 500", Answer::json(500, Json{{"message", "panne"}}), true},
      {"above the size cap", Answer::huge(5 * 1024 * 1024), true},
      {"no answer within the time-out", Answer::hang(), true},
      {"status 201 with records", Answer::json(201, Json::array({valid})), false},
      {"status 200, empty body", Answer::reply(200, ""), false},
      {"an empty list", Answer::json(200, Json::array()), false},
  };
  store(Client{.id = 5, .apiObjetId = kAccount, .structureId = kStructureId});
  const std::uint64_t sizeBefore = db->collection<Client>().sizeInBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The answer is scripted for a single request, so each case meets its own.
    backend.script("/api/sync/clients", Answer(c.answer).once());
    if (c.fails) {
      EXPECT_ANY_THROW(runTask(synchroniser->syncClientSchema(0)));
    } else {
      EXPECT_EQ(std::uint64_t(runTask(synchroniser->syncClientSchema(0))), sizeBefore);
    }
    // Only client 5, stored before the loop, is left.
    EXPECT_EQ(db->collection<Client>().count(), 1u);
  }
}

// A reply of several MiB is stored in several commits; cut short at its
// end, it stores nothing.
TEST_F(SynchronisationSmartRepositoryTest, ALongReplyIsStoredInPartsOrNotAtAll) {
  std::string body = "[";
  // One below the first id: the loop increments before use, so ids start at 100, and the comma is
  // left out before that first record.
  std::int64_t last = 99;
  // The body grows past 9 MiB, 9437184 bytes, which is over the default cap of 4 MiB and the
  // reason for the 16 MiB given below.
  while (body.size() < (std::size_t{9} << 20)) {
    if (last > 99) body += ',';
    body += backendClient(++last, "Client au long nom " + std::string(60, 'x'), 1000).dump();
  }
  body += ']';
  const std::int64_t count = last - 99;
  // Guards the premise of the test: 9437184 bytes over 16384 records is 576 bytes each, so the
  // records have to stay smaller than that on average.
  ASSERT_GT(count, 16384) << "more records than one part holds";
  answerWithin(std::chrono::seconds(30), 16 * 1024 * 1024);
  store(Client{.id = 5, .apiObjetId = kAccount, .structureId = kStructureId});
  int commits = 0;
  // Added after client 5 is stored, so that commit is not counted.
  const auto key = db->addCommitListener([&](const objectdb::Changes&) { ++commits; });

  // Removes the closing bracket, the last record's closing brace and the final digit of its
  // updateAt. Everything before that record is whole, so the damage shows only at the very end.
  const std::string cut = body.substr(0, body.size() - 3);
  backend.script("/api/sync/clients", Answer::reply(200, QByteArray::fromStdString(cut)).once());
  EXPECT_ANY_THROW(runTask(synchroniser->syncClientSchema(0)));
  EXPECT_EQ(db->collection<Client>().count(), 1u);
  // No commit at all, which rules out parts being written first and taken back afterwards.
  EXPECT_EQ(commits, 0);

  backend.script("/api/sync/clients", Answer::reply(200, QByteArray::fromStdString(body)).once());
  runTask(synchroniser->syncClientSchema(0));
  // The listener holds a reference to the local counter, so it is removed before the counter goes
  // out of scope.
  db->removeCommitListener(key);
  // The reply's records plus client 5.
  EXPECT_EQ(db->collection<Client>().count(), std::size_t(count) + 1);
  EXPECT_GT(commits, 1);
}

// Two good records surround four bad elements: a number, a null, an object whose id is text and an
// empty list. The order also shows that reading goes on after a bad one.
TEST_F(SynchronisationSmartRepositoryTest, BadElementsAreSkippedAndTheRestStored) {
  const Json reply = Json::array({backendClient(7, "Awa", 1000), 5, nullptr, Json{{"id", "sept"}},
                                  Json::array(), backendClient(8, "Binta", 1000)});
  backend.script("/api/sync/clients", Answer::json(200, reply).once());

  ::testing::internal::CaptureStderr();
  runTask(synchroniser->syncClientSchema(0));
  const std::string errors = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(db->collection<Client>().count(), 2u);
  EXPECT_EQ(stored<Client>(7).nomComplet, "Awa");
  EXPECT_EQ(stored<Client>(8).nomComplet, "Binta");
  // One line on stderr for each of the four bad elements.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 4) << errors;
  EXPECT_NE(errors.find("RecordReadError"), std::string::npos) << errors;
}

// Of four calls started together, the first sends its request and the other three wait; one
// further request then serves all three, so the backend sees 2 and not 4.
TEST_F(SynchronisationSmartRepositoryTest, WaitingRequestsOfACollectionAreMergedIntoOne) {
  backend.script("/api/sync/clients", Answer::delayed(200ms).once());
  std::vector<QCoro::Task<std::int64_t>> calls;
  // A QCoro task starts running when it is called, so the requests are under way before any task
  // is waited for.
  for (int i = 0; i < 4; ++i) calls.push_back(synchroniser->syncClientSchema(0));
  // Shorter than the 200 ms delay, so the first reply is still outstanding when the journal is
  // counted.
  test::spinEventLoop(100ms);
  EXPECT_EQ(backend.journal().size(), 1u);  // the others wait for the first reply
  for (auto& call : calls) runTask(std::move(call));
  EXPECT_EQ(backend.journal().size(), 2u);
  // Another collection does not wait for clients.
  backend.script("/api/sync/clients", Answer::delayed(300ms).once());
  auto clients = synchroniser->syncClientSchema(0);
  // Runs to its end while the clients' reply is still held back for 300 ms.
  runTask(synchroniser->syncFourniseurSchema(0));
  EXPECT_EQ(backend.requestsTo("/api/sync/fourniseurs").size(), 1u);
  // Two requests from the merged calls above and the one now waiting.
  EXPECT_EQ(backend.requestsTo("/api/sync/clients").size(), 3u);
  // Finishes the delayed pull within the test instead of leaving it to the tear-down.
  runTask(std::move(clients));
}

TEST_F(SynchronisationSmartRepositoryTest, AReplyMeetsALocalChangeMadeWhileItWasOnTheWay) {
  struct Case {
    const char* what;
    std::int64_t replyOffsetMs;  // the reply's updateAt against the local change
    const char* kept;
    bool stillPending;
  };
  // The reply answers the copy sent before the second change: whatever time it
  // carries, the second change stays, pending for the next request.
  const Case cases[] = {
      {"older reply", -3600000, "local", true},
      {"same millisecond", 0, "local", true},
      {"newer reply", 3600000, "local", true},
  };
  // Has microseconds below the millisecond, which the reply's whole number of milliseconds cannot
  // carry: at offset 0 the two times agree only up to the 123 ms.
  const DateTime changedAt = DateTime::utc(2024, 5, 1, 8, 0, 0, 123, 456).toLocal();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int64_t replyMs = changedAt.millisecondsSinceEpoch() + c.replyOffsetMs;
    backend.script(
        "/api/sync/clients",
        Answer::json(200, Json::array({backendClient(5, "backend", replyMs)})).after(200ms).once());
    Client local{.id = 5, .structureId = kStructureId, .nomComplet = "local"};
    // Writes the record and its pending mark in one transaction, so the one is never stored
    // without the other. Both calls write the same updateAt and name, so the record's own fields
    // do not tell the second change from the first.
    const auto change = [&] {
      local.updateAt = changedAt;
      db->write([&](objectdb::WriteTxn& txn) {
        db->collection<Client>().put(txn, local);
        PendingChanges::mark(txn, "Client", 5);
      });
    };
    change();
    auto pull = synchroniser->syncClientSchema(0);
    // Lets the request leave while its reply, delayed by 200 ms, is still to come; the second
    // change has to fall between the two.
    test::spinEventLoop(50ms);
    change();  // changed again while the request is on the way
    runTask(std::move(pull));
    EXPECT_EQ(stored<Client>(5).nomComplet, c.kept);
    // The reply may settle only the change that was sent, so the mark of the second one has to
    // outlive it.
    EXPECT_EQ(pending("Client").contains(5), c.stillPending);
    // Clears the mark the case leaves behind, so that the next case starts with nothing pending.
    db->write([&](objectdb::WriteTxn& txn) { PendingChanges::forget(txn, "Client", 5); });
  }
}

}  // namespace
}  // namespace zelvora
