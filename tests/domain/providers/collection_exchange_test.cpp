// The wire every synchroniser shares, over real HTTP with a real database:
// which replies acknowledge the sent changes, reply copies older than what was
// sent, and the ids of records the backend sends without one.
#include "domain/providers/collection_exchange.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <limits>

#include "core/clock.h"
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
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Binta", "no code", "ours"}));
  EXPECT_EQ(stored<Client>(501).structureId, kStructureId);
  EXPECT_NE(errors.find("Client 501"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Client 502"), std::string::npos) << errors;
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

}  // namespace
}  // namespace zelvora
