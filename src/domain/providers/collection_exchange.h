#pragma once

#include <QCoroTask>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/async_gate.h"
#include "core/config/http_client.h"
#include "core/error_text.h"
#include "core/json_list_reader.h"
#include "core/log.h"
#include "core/record/record_ops.h"
#include "domain/providers/id_generator.h"
#include "domain/providers/pending_changes.h"
#include "domain/providers/sync_route.h"
#include "platform/objectdb/object_db.h"

namespace zelvora {

// A sync reply whose body is not a list.
class SyncReplyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The push and pull of a collection over the wire, shared by every
// synchroniser:
// - a request carries the records asked for and every pending local change of
//   the collection; the changes the backend accepted (status 200) leave the
//   pending set unless changed again meanwhile;
// - the reply's records are stored in one write transaction over the local
//   copies, but a reply record never replaces a local change still pending
//   unless its updateAt is not older;
// - at most one request per local collection is in flight; requests that wait
//   for their turn with the same route are merged into one.
class CollectionExchange {
 public:
  CollectionExchange(std::shared_ptr<objectdb::ObjectDb> database,
                     std::shared_ptr<HttpClient> client);
  CollectionExchange(const CollectionExchange&) = delete;
  CollectionExchange& operator=(const CollectionExchange&) = delete;

  objectdb::ObjectDb& database() const { return *database_; }
  HttpClient& client() const { return *client_; }
  // Requests running or waiting for their turn.
  int busy() const { return busy_; }

  template <class R>
  QCoro::Task<SyncOutcome> run(const SyncRoute<R>& route, SyncPush<R> push);

 private:
  template <class R>
  struct Batch {
    const SyncRoute<R>* route;
    SyncPush<R> push;
    AsyncGate turn;  // opened when the batch may send
    AsyncGate done;  // opened when its outcome is known
    SyncOutcome outcome;
    std::exception_ptr error;
  };
  template <class R>
  struct Lane {
    bool sending = false;
    std::deque<std::shared_ptr<Batch<R>>> waiting;
  };
  struct BusyCount {
    explicit BusyCount(int& n) : n_(n) { ++n_; }
    ~BusyCount() { --n_; }
    BusyCount(const BusyCount&) = delete;
    BusyCount& operator=(const BusyCount&) = delete;
    int& n_;
  };

  template <class R>
  std::shared_ptr<Lane<R>> laneOf();
  template <class R>
  QCoro::Task<SyncOutcome> send(const SyncRoute<R>& route, SyncPush<R> push);
  // The query of a sync request, from the current user.
  static HttpRequest::Pairs query(bool withStructureId);
  // The reply's elements as records; a bad element is logged and skipped.
  template <class R>
  static std::vector<R> decode(const HttpReply& reply, std::string_view path);
  // One element as a record, added to out; a bad one is logged and skipped.
  template <class R>
  static void decodeElement(const Json& element, std::vector<R>& out);
  // A reply body read straight into records, element by element (no JSON
  // value of the whole reply): the client hands it over.
  template <class R>
  struct ReadReply {
    bool read = false;    // the client handed a body
    bool isList = false;  // it was a list
    std::vector<R> records;
  };
  template <class R>
  static bool readReply(std::string_view text, ReadReply<R>& out);
  // The signed-in account's code; empty when nobody is signed in.
  static std::string signedInAccount();
  // A reply record of another account: its apiObjetId is set and is not `account`.
  template <class R>
  static bool isForeign(const R& r, const std::string& account) {
    if constexpr (requires { r.apiObjetId; }) {
      return !account.empty() && r.apiObjetId && *r.apiObjetId != account;
    } else {
      return false;
    }
  }
  // A reply copy older than a pending local change leaves it in place.
  static bool isOlder(const std::optional<DateTime>& reply, const std::optional<DateTime>& local);

  std::shared_ptr<objectdb::ObjectDb> database_;
  std::shared_ptr<HttpClient> client_;
  std::map<std::type_index, std::shared_ptr<void>> lanes_;
  int busy_ = 0;
};

template <class R>
std::shared_ptr<CollectionExchange::Lane<R>> CollectionExchange::laneOf() {
  std::shared_ptr<void>& slot = lanes_[std::type_index(typeid(R))];
  if (!slot) slot = std::make_shared<Lane<R>>();
  return std::static_pointer_cast<Lane<R>>(slot);
}

template <class R>
QCoro::Task<SyncOutcome> CollectionExchange::run(const SyncRoute<R>& route, SyncPush<R> push) {
  BusyCount count(busy_);
  const std::shared_ptr<Lane<R>> lane = laneOf<R>();
  for (const auto& waiting : lane->waiting) {
    if (waiting->route != &route) continue;
    const std::shared_ptr<Batch<R>> joined = waiting;
    joined->push.merge(std::move(push));
    co_await joined->done.wait();
    if (joined->error) std::rethrow_exception(joined->error);
    co_return joined->outcome;
  }
  auto batch = std::make_shared<Batch<R>>();
  batch->route = &route;
  batch->push = std::move(push);
  if (lane->sending) {
    lane->waiting.push_back(batch);
    co_await batch->turn.wait();
  }
  lane->sending = true;
  try {
    batch->outcome = co_await send(route, std::move(batch->push));
  } catch (...) {
    batch->error = std::current_exception();
  }
  batch->done.open();
  if (lane->waiting.empty()) {
    lane->sending = false;
  } else {
    const std::shared_ptr<Batch<R>> next = lane->waiting.front();
    lane->waiting.pop_front();
    next->turn.open();
  }
  if (batch->error) std::rethrow_exception(batch->error);
  co_return batch->outcome;
}

template <class R>
QCoro::Task<SyncOutcome> CollectionExchange::send(const SyncRoute<R>& route, SyncPush<R> push) {
  if (!route.logLine.empty()) logLine(route.logLine);
  const std::string_view collection = R::kClassName;
  objectdb::Collection<R> records = database_->collection<R>();

  // What the request carries, read in one snapshot with the pending versions.
  std::vector<R> outgoing;
  std::vector<bool> asked;  // false: a pending change carried along
  std::unordered_map<std::int64_t, std::size_t> slotOf;
  PendingChanges::Versions sent;
  database_->read([&](const objectdb::Txn& txn) {
    const PendingChanges::Versions pending = PendingChanges::of(txn, collection);
    const auto add = [&](R record, bool isAsked, bool isCurrent) {
      if (!record.id) {
        outgoing.push_back(std::move(record));
        asked.push_back(isAsked);
        return;
      }
      const std::int64_t id = *record.id;
      const auto version = pending.find(id);
      if (isCurrent && version != pending.end()) {
        sent[id] = version->second;
      } else {
        sent.erase(id);
      }
      if (const auto at = slotOf.find(id); at != slotOf.end()) {
        outgoing[at->second] = std::move(record);
        asked[at->second] = asked[at->second] || isAsked;
        return;
      }
      slotOf.emplace(id, outgoing.size());
      outgoing.push_back(std::move(record));
      asked.push_back(isAsked);
    };
    const auto carried = [&](const R& r) { return route.carries == nullptr || route.carries(r); };
    for (R& r : push.records) {
      // A given copy settles the pending change only when it is the stored one.
      const auto stored = r.id ? records.get(txn, *r.id) : std::nullopt;
      const bool current = stored && stored->updateAt == r.updateAt;
      add(std::move(r), true, current);
    }
    for (const std::int64_t id : push.ids) {
      if (auto r = records.get(txn, id); r && carried(*r)) add(std::move(*r), true, true);
    }
    for (const std::int64_t id : push.anyIds) {
      if (auto r = records.get(txn, id)) add(std::move(*r), true, true);
    }
    if (push.everyStored) {
      for (R& r : records.getAll(txn)) {
        if (carried(r)) add(std::move(r), true, true);
      }
    }
    for (const auto& [id, version] : pending) {
      if (slotOf.contains(id)) continue;
      if (auto r = records.get(txn, id); r && carried(*r)) add(std::move(*r), false, true);
    }
  });

  // Each record encoded alone: a pending change that cannot be encoded stays
  // pending and does not hold back the others.
  std::string body = "[";
  for (std::size_t i = 0; i < outgoing.size(); ++i) {
    R& copy = outgoing[i];
    try {
      if (route.prepare) route.prepare(copy);
      Json json = record::toJson(copy);
      if (route.scrub) route.scrub(json);
      std::string text = json.dump();
      if (body.size() > 1) body += ',';
      body += text;
    } catch (const std::exception& e) {
      if (asked[i]) throw;
      logError(errorText(e));
      if (copy.id) sent.erase(*copy.id);
    }
  }
  body += ']';
  outgoing.clear();

  // The reply's records are read from its text as it is parsed.
  const auto read = std::make_shared<ReadReply<R>>();
  HttpRequest request;
  request.method = "POST";
  request.path = std::string(route.path);
  request.query = query(route.withStructureId);
  request.body = std::move(body);
  request.readJson = [read](std::string_view text) { return readReply<R>(text, *read); };
  const HttpReply reply = co_await client_->send(std::move(request));

  std::vector<R> received;
  bool listed = false;
  if (read->read) {
    listed = read->isList;
    if (reply.status == 200 && !listed) {
      throw SyncReplyError("The reply of " + std::string(route.path) + " is not a list");
    }
    if (reply.status == 200) received = std::move(read->records);
  } else if (reply.status == 200) {
    received = decode<R>(reply, route.path);
    listed = reply.json && reply.json->is_array();
  }
  // Only a list acknowledges: an empty 200 reply (a misbehaving proxy) leaves
  // every sent change pending.
  const bool acknowledged = reply.status == 200 && listed;
  const PendingChanges::Versions carried = sent;

  SyncOutcome outcome;
  database_->write([&](objectdb::WriteTxn& txn) {
    // Compared before the sent changes are acknowledged: a reply copy older
    // than a local change leaves it local and pending, sent or not.
    const PendingChanges::Versions pending = PendingChanges::of(txn, collection);
    const std::string account = signedInAccount();
    std::vector<R> kept;
    kept.reserve(received.size());
    for (R& r : received) {
      if (isForeign(r, account)) {
        // Another account's record: only a public catalogue entry is taken,
        // and never over a record of ours.
        bool taken = false;
        if constexpr (requires { r.isPublic; }) {
          const auto local = r.id ? records.get(txn, *r.id) : std::nullopt;
          taken = r.isPublic.value_or(false) && (!local || isForeign(*local, account));
        }
        if (!taken) {
          logError(std::string(collection) + " " +
                   (r.id ? std::to_string(*r.id) : std::string("without id")) +
                   ": a record of another account was skipped");
          continue;
        }
      }
      if (route.received) route.received(r);
      if (r.id && pending.contains(*r.id)) {
        const auto local = records.get(txn, *r.id);
        // A change made while this push was under way is newer than any reply to it,
        // whatever time the backend stamped: it stays, pending.
        const auto sentVersion = sent.find(*r.id);
        if (local && sentVersion != sent.end() && sentVersion->second != pending.at(*r.id)) {
          sent.erase(sentVersion);
          continue;
        }
        if (local && isOlder(r.updateAt, local->updateAt)) {
          if (sent.erase(*r.id) > 0) {
            logError(std::string(collection) + " " + std::to_string(*r.id) +
                     ": the backend answered an older copy; the local change stays pending");
          }
          continue;
        }
        PendingChanges::forget(txn, collection, *r.id);  // superseded by the backend's copy
      }
      if (route.keepLocal && r.id) {
        if (const auto local = records.get(txn, *r.id)) route.keepLocal(r, *local);
      }
      // A record without an id takes one from the generator of new records, so
      // that no id is given twice in the collection.
      if (!r.id) r.id = getId();
      kept.push_back(std::move(r));
    }
    if (acknowledged) PendingChanges::acknowledge(txn, collection, sent);
    if (route.refresh) route.refresh(kept);
    outcome.storedIds = records.putAll(txn, kept);
    outcome.size = static_cast<std::int64_t>(records.sizeInBytes(txn, true));
  });
  if (acknowledged && route.accepted) route.accepted(carried);
  co_return outcome;
}

template <class R>
std::vector<R> CollectionExchange::decode(const HttpReply& reply, std::string_view path) {
  std::vector<R> out;
  if (!reply.hasBody()) return out;
  if (!reply.json || !reply.json->is_array()) {
    throw SyncReplyError("The reply of " + std::string(path) + " is not a list");
  }
  out.reserve(reply.json->size());
  for (const Json& element : *reply.json) decodeElement<R>(element, out);
  return out;
}

template <class R>
void CollectionExchange::decodeElement(const Json& element, std::vector<R>& out) {
  try {
    std::optional<R> r = record::fromJson<R>(element);
    if (!r) throw record::RecordReadError(std::string(R::kClassName) + " is null");
    out.push_back(std::move(*r));
  } catch (const std::exception& e) {
    logError(errorText(e));
  }
}

template <class R>
bool CollectionExchange::readReply(std::string_view text, ReadReply<R>& out) {
  out = ReadReply<R>{};  // a request sent again reads its own reply
  out.read = true;
  try {
    return readJsonList(
        text, [&](Json&& element) { decodeElement<R>(element, out.records); }, out.isList);
  } catch (const std::exception& e) {
    logError(errorText(e));
    return false;
  }
}

}  // namespace zelvora
