// The loopback backend that the synchronisation, login and upload tests rely on, driven through
// the quiet client.
#include <gtest/gtest.h>

#include "core/config/http_client.h"
#include "support/run_task.h"
#include "support/test_backend.h"

namespace zelvora {
namespace {

using test::runTask;

class BackendProtocolTest : public ::testing::Test {
 protected:
  // The backend must be running before its address is read for the client's base URL.
  void SetUp() override {
    ASSERT_TRUE(backend.start());
    HttpOptions options;
    options.baseUrl = QUrl(QString::fromStdString(backend.baseUrl()));
    client = std::make_unique<HttpClient>(options);
  }

  // Pushes the records and returns the backend's answer to the query. The reply is dereferenced,
  // so it must carry JSON; an HTTP error leaves as an exception.
  Json sync(const std::string& collection, const Json& records, HttpRequest::Pairs query) {
    return *runTask(client->post("/api/sync/" + collection, records.dump(), std::move(query))).json;
  }

  // Declared before the client, so it is destroyed after it and outlives its user.
  test::TestBackend backend;
  std::unique_ptr<HttpClient> client;
};

TEST_F(BackendProtocolTest, SyncStoresByTheRecordsOwnStructureAndAnswersTheAsked) {
  const Json pushed = Json::array({
      {{"id", 1}, {"apiObjetId", "acc"}, {"structureId", 10}, {"nom", "A"}},
      {{"id", 2}, {"apiObjetId", "acc"}, {"structureId", 20}, {"nom", "B"}},
      {{"id", 3}, {"apiObjetId", "other"}, {"structureId", 10}, {"nom", "C"}},
  });
  // The query names structure 10, yet each record is kept under its own.
  const Json reply = sync("clients", pushed, {{"apiObjetId", "acc"}, {"structureId", "10"}});
  // Record 2 is left out for its structure, record 3 for its account, though the next check finds
  // the three of them stored.
  EXPECT_EQ(reply, Json::array({pushed[0]}));
  EXPECT_EQ(backend.records("clients").size(), 3u);
  // An empty push stores nothing and serves as a plain read; record 2 under structure 20 shows
  // that the query's 10 did not overwrite its own value.
  EXPECT_EQ(sync("clients", Json::array(), {{"apiObjetId", "acc"}, {"structureId", "20"}}),
            Json::array({pushed[1]}));
  // A second push of an id replaces it.
  Json changed = pushed[0];
  changed["nom"] = "A2";
  // Were the push appended instead, the reply would hold both "A" and "A2".
  EXPECT_EQ(sync("clients", Json::array({changed}), {{"apiObjetId", "acc"}, {"structureId", "10"}}),
            Json::array({changed}));
  // Structures are asked by account alone; products and services have paths of their own.
  sync("structures", Json::array({{{"id", 10}, {"apiObjetId", "acc"}}}), {{"apiObjetId", "acc"}});
  EXPECT_EQ(sync("structures", Json::array(), {{"apiObjetId", "acc"}}).size(), 1u);
  sync("services", Json::array({{{"id", 5}, {"apiObjetId", "acc"}, {"structureId", 10}}}),
       {{"apiObjetId", "acc"}, {"structureId", "10"}});
  EXPECT_EQ(backend.records("services").size(), 1u);
  // The service must not land in the neighbouring collection.
  EXPECT_TRUE(backend.records("equipements").empty());
}

TEST_F(BackendProtocolTest, SyncRefusesWhatIsNotAListOfObjects) {
  // An object instead of a list, a list of a number, text that does not parse, and a valid record
  // followed by null.
  for (const char* body : {"{}", "[1]", "not json", "[{\"id\":1},null]"}) {
    try {
      runTask(client->post("/api/sync/clients", body));
      // Reached when the post did not throw, meaning the body was wrongly accepted.
      ADD_FAILURE() << body;
    } catch (const HttpError& error) {
      EXPECT_EQ(error.status(), 400) << body;
    }
  }
  // The last body held one valid record, so an empty collection proves a list is refused whole,
  // not stored up to its bad element.
  EXPECT_TRUE(backend.records("clients").empty());
  try {
    // The body is a valid empty list, so the 404 comes from the collection's name.
    runTask(client->post("/api/sync/unknown", "[]"));
    ADD_FAILURE();
  } catch (const HttpError& error) {
    EXPECT_EQ(error.status(), 404);
  }
}

TEST_F(BackendProtocolTest, LoginCreationAndContactRecord) {
  // The "+" in the password matters: form decoding turns a bare "+" into a space, so the login
  // succeeds only if the character survives the trip.
  backend.addAccount(Json{{"id", 7}, {"phone", "690000001"}, {"email", "a@b.cm"}}, "pw+1");
  for (const char* who : {"690000001", "a@b.cm"}) {
    const HttpReply reply =
        runTask(client->post("/api/auth/login", "", {{"phoneOrEmail", who}, {"password", "pw+1"}}));
    EXPECT_EQ(reply.json->at("id"), 7) << who;
  }
  try {
    // The counterpart: with a space in place of "+", the password must be refused, which fails if
    // the two are confused on the way.
    runTask(
        client->post("/api/auth/login", "", {{"phoneOrEmail", "690000001"}, {"password", "pw 1"}}));
    ADD_FAILURE();
  } catch (const HttpError& error) {
    EXPECT_EQ(error.status(), 401);
    // The refusal carries a JSON body that the client keeps on the error.
    EXPECT_TRUE(error.reply()->json->contains("message"));
  }

  const Json account = {{"phone", "677"}, {"password", "neuf"}, {"structureId", 3}};
  const Json created = *runTask(client->post("/api/auth/create/user", account.dump())).json;
  // The posted account had no id, so this one was assigned by the backend.
  EXPECT_TRUE(created.at("id").is_number_integer());
  EXPECT_EQ(backend.records("user_accounts"), Json::array({created}));
  // Logging in with the new phone and password must return the same record that creation answered.
  EXPECT_EQ(
      runTask(client->post("/api/auth/login", "", {{"phoneOrEmail", "677"}, {"password", "neuf"}}))
          .json,
      created);

  backend.setContactUs(Json{{"id", 1}, {"phoneMtn", "+237 600"}});
  EXPECT_EQ(runTask(client->get("/api/contactUs/")).json,
            Json({{"id", 1}, {"phoneMtn", "+237 600"}}));
}

}  // namespace
}  // namespace zelvora
