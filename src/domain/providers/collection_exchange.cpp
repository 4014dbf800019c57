/*
 * Does the bookkeeping around a sync request: the waits of failing routes, the query, a first look
 * at the reply's text, the log of records left out and the facts that decide who owns a record.
 * When a request ends, noteOutcome either counts the failure or clears the route and may hand a
 * retry run to onRecovered. The failure counts live in memory only, and one shared flag keeps a
 * second run from starting.
 */
#include "domain/providers/collection_exchange.h"

#include <algorithm>
#include <span>

#include "core/clock.h"
#include "domain/models/structure.h"
#include "domain/providers/session_state.h"

namespace zelvora {
namespace {

// Skipped reply records written to the error log one by one; the rest counted.
constexpr std::size_t kShownSkips = 20;

}  // namespace

CollectionExchange::CollectionExchange(std::shared_ptr<objectdb::ObjectDb> database,
                                       std::shared_ptr<HttpClient> client)
    : database_(std::move(database)), client_(std::move(client)) {}

std::int64_t CollectionExchange::retryWaitMs(int failures) {
  if (failures <= 1) return 0;  // tried again with the next request that succeeds
  // Two failures wait 5 s, three 10 s, seven 160 s; eight would give 320 s and are cut to 300 s.
  // The limit of 16 keeps the shift within 64 bits however long the route has failed.
  const int doublings = std::min(failures - 2, 16);
  return std::min(kFirstWaitMs << doublings, kLongestWaitMs);
}

bool CollectionExchange::Failing::due(std::int64_t nowMs) const {
  // Without the first test, a clock set back would hold the route until it caught up with the old
  // failure time.
  return nowMs < failedAtMs || nowMs - failedAtMs >= retryWaitMs(failures);
}

void CollectionExchange::noteOutcome(std::string_view path, std::string_view collection,
                                     const std::exception_ptr& error) {
  if (error) {
    try {
      // Rethrown only to sort it by type: an HttpError counts against the route, while any other
      // error neither adds a failure nor clears earlier ones.
      std::rethrow_exception(error);
    } catch (const HttpError&) {
      // The backend did not answer, or refused the request.
      Failing& failing = failing_[path];
      failing.collection = collection;
      ++failing.failures;
      failing.failedAtMs = Clock::now().millisecondsSinceEpoch();
      failing.owed = true;
      const std::int64_t wait = retryWaitMs(failing.failures);
      logError(std::string(path) +
               (wait == 0 ? " failed; its changes go again with the next request that succeeds"
                          : " failed " + std::to_string(failing.failures) +
                                " times in a row; the next try in " + std::to_string(wait / 1000) +
                                " s at the earliest"));
    } catch (...) {
      // A reply or the local database at fault: the backend was reached.
    }
    return;
  }
  failing_.erase(path);
  // Requests of a run under way stop here, so their successes cannot start another.
  if (*retrying_ || !onRecovered) return;
  Retry retry = takeRetry();
  if (!retry.everyPending && retry.collections.empty()) return;
  *retrying_ = true;
  // The pointer is null, but its deleter still runs when the last copy goes, which ends the run.
  // It holds the flag itself, so it works even if the exchange is gone by then.
  retry.turn = std::shared_ptr<void>(nullptr, [flag = retrying_](void*) { *flag = false; });
  onRecovered(std::move(retry));
}

CollectionExchange::Retry CollectionExchange::takeRetry() {
  const std::int64_t now = Clock::now().millisecondsSinceEpoch();
  Retry retry;
  // All waits are gathered before anything is picked, because one route still waiting holds back
  // its whole collection. If one route is due and another of the same collection failed three
  // times 4 s ago, neither is taken and the first stays owed.
  for (const auto& [path, failing] : failing_) {
    if (!failing.due(now)) retry.waiting.insert(failing.collection);
  }
  for (auto& [path, failing] : failing_) {
    if (failing.owed && !retry.waiting.contains(failing.collection)) {
      // Handed to this run; a new failure makes it owed again.
      failing.owed = false;
      retry.collections.insert(failing.collection);
    }
  }
  retry.everyPending = std::exchange(leftOffline_, false);
  return retry;
}

HttpRequest::Pairs CollectionExchange::query(bool withStructureId) {
  const UserAccount& user = *SessionState::shared()->currentUser;
  HttpRequest::Pairs pairs{{"apiObjetId", user.apiObjetId.value_or("")}};
  if (withStructureId) {
    pairs.emplace_back("structureId", user.structureId ? std::to_string(*user.structureId) : "");
  }
  return pairs;
}

bool CollectionExchange::readReply(std::string& text, ReadReply& out) {
  out = ReadReply{};  // a request sent again reads its own reply
  out.read = true;
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  // The first character that is not blank decides, so a long list is not parsed here. Other text
  // is parsed to tell valid JSON from an unreadable reply.
  if (first != std::string::npos && text[first] == '[') {
    // Its elements are read as they are stored; a fault there fails the request.
    out.isList = true;
  } else {
    try {
      if (!readJsonList(text, [](Json&&) {}, out.isList)) return false;
    } catch (const std::exception& e) {
      logError(errorText(e));
      return false;
    }
  }
  // Text that is not a list stays with the caller.
  if (out.isList) out.text = std::move(text);
  return true;
}

// Counts every call, shown or not: 23 skips give 20 lines, and finish() reports 3 more.
bool CollectionExchange::SkipLog::shown() { return ++count_ <= kShownSkips; }

void CollectionExchange::SkipLog::skip(const std::optional<std::int64_t>& id,
                                       std::string_view why) {
  if (!shown()) return;
  logError(std::string(collection_) + " " + (id ? std::to_string(*id) : std::string("without id")) +
           ": " + std::string(why) + " was skipped");
}

void CollectionExchange::SkipLog::fail(const std::exception& e) {
  if (shown()) logError(errorText(e));
}

void CollectionExchange::SkipLog::finish() const {
  if (count_ <= kShownSkips) return;
  logError(std::string(collection_) + ": " + std::to_string(count_ - kShownSkips) +
           " more records of the reply were skipped");
}

CollectionExchange::Owner CollectionExchange::ownerIn(const objectdb::Txn& txn) const {
  const SessionState& session = *SessionState::shared();
  Owner owner{session.accountReference().value_or(std::string()), {}};
  // With nobody signed in, the structures stay empty too.
  if (owner.account.empty()) return owner;
  owner.withoutStructure = !session.currentStructure->id;
  if (const auto& id = session.currentStructure->id) owner.structures.insert(*id);
  if (const auto& id = session.currentUser->structureId) owner.structures.insert(*id);
  for (const auto& core : database_->collections()) {
    if (core->name() != Structure::kClassName) continue;
    // Reads one field per structure instead of building whole records.
    database_->collection<Structure>().query().forEachFields(
        txn, {"apiObjetId"}, [&](std::int64_t id, std::span<const objectdb::FieldValue> v) {
          if (!v[0].isNull() && v[0].text == owner.account) owner.structures.insert(id);
        });
  }
  return owner;
}

bool CollectionExchange::isOlder(const std::optional<DateTime>& reply,
                                 const std::optional<DateTime>& local) {
  // A local copy without a time never outranks the reply, while a reply without one is older than
  // a dated local copy.
  if (!local) return false;
  // The wire carries milliseconds: a copy of the same change is not older.
  return !reply || reply->millisecondsSinceEpoch() < local->millisecondsSinceEpoch();
}

}  // namespace zelvora
