#pragma once

#include <QCoroTask>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/async_gate.h"
#include "core/config/http_client.h"
#include "core/config/http_error.h"
#include "core/error_text.h"
#include "core/json_list_reader.h"
#include "core/log.h"
#include "core/record/record_ops.h"
#include "domain/models/user_account.h"
#include "domain/providers/id_generator.h"
#include "domain/providers/pending_changes.h"
#include "domain/providers/reply_limits.h"
#include "domain/providers/sync_route.h"
#include "domain/store/record_shape.h"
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
//   the collection that its route owns (SyncRoute::owns), so that each pending
//   change, whatever its kind, rides exactly one route; the changes it
//   carried that the backend accepted (status 200) leave the pending set
//   unless changed again meanwhile, and no other mark does;
// - the reply's records are stored over the local copies in one write
//   transaction, or a large reply in parts each committed in turn
//   (kStoreInParts), but a reply record never replaces a local change still
//   pending unless its updateAt is not older, nor, until the store is
//   mended, a pending change whose stored copy its entries do not lead to
//   (CollectionCore::holdsUnreached); a pending change the mend set aside
//   whose bytes decode is put back first (CollectionCore::restoreSetAside),
//   and one that cannot be read (its bytes do not decode) gives way to the
//   reply's copy, its bytes kept aside until sign-out and the store telling it
//   once (ObjectDb::leaveOutChange); nor a record another route owns unless
//   it is newer (SyncRoute::owns), and one the signed-in account could not
//   own is not stored at all;
// - the reply is kept as its text and read record by record into the write
//   transaction, in batches: a reply of millions of small records never
//   exists as millions of records at once;
// - a reply record is measured while it is read: one whose stored form would
//   reach the stored-object limit, or whose reading would hold more than
//   kReplyRecordMemory, is dropped as soon as it does, before it is built
//   whole, and logged; one the store still cannot write on a size limit is
//   left out alone; the reply's other records are stored;
// - at most one request per local collection is in flight; requests that wait
//   for their turn with the same route are merged into one;
// - changes owed to the backend are retried by one run at a time, started by a
//   request that succeeds (`onRecovered`), never by the run's own requests:
//   after a push left unsent offline (`unreachable`), every collection with
//   pending changes; after a route failed (no answer, or a refusal), that
//   route's collection, at once after its first failure and then only once
//   its wait is over: 5 s, doubling after each further failure up to 5 min,
//   until a request of the route succeeds. A change left pending by a
//   request that succeeded is not retried.
class CollectionExchange {
 public:
  CollectionExchange(std::shared_ptr<objectdb::ObjectDb> database,
                     std::shared_ptr<HttpClient> client);
  CollectionExchange(const CollectionExchange&) = delete;
  CollectionExchange& operator=(const CollectionExchange&) = delete;

  objectdb::ObjectDb& database() const { return *database_; }
  HttpClient& client() const { return *client_; }
  // Requests running or waiting for their turn, and a retry run under way.
  int busy() const { return busy_ + (*retrying_ ? 1 : 0); }

  template <class R>
  QCoro::Task<SyncOutcome> run(const SyncRoute<R>& route, SyncPush<R> push);

  // The backend could not be reached, so a push was left unsent.
  void unreachable() { leftOffline_ = true; }

  // What a retry run sends: the pending changes of `collections`, or of
  // every collection when `everyPending`, except those of a collection with a
  // route still `waiting`.
  struct Retry {
    bool everyPending = false;
    std::unordered_set<std::string_view> collections;
    std::unordered_set<std::string_view> waiting;
    // Held by the run until it ends: no other run starts meanwhile.
    std::shared_ptr<void> turn;

    bool sends(std::string_view collection) const {
      return !waiting.contains(collection) &&
             (everyPending || collections.contains(collection));
    }
  };
  // Starts the owner's retry run.
  std::function<void(Retry)> onRecovered;

  // The first wait of a route that failed again, and the longest.
  static constexpr std::int64_t kFirstWaitMs = 5'000;
  static constexpr std::int64_t kLongestWaitMs = 300'000;
  // The wait before a retry of a route that failed `failures` times in a row.
  static std::int64_t retryWaitMs(int failures);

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
  // A reply body as the client hands it over: a list's text is kept whole
  // (no JSON value of it) and read record by record when it is stored.
  struct ReadReply {
    bool read = false;    // the client handed a body
    bool isList = false;  // it was a list
    std::string text;     // the list's text
  };
  static bool readReply(std::string& text, ReadReply& out);
  // The reply records left out (bad elements, records the account could not
  // own), written to the error log by collection and id only: the first few
  // one by one, then how many more.
  class SkipLog {
   public:
    explicit SkipLog(std::string_view collection) : collection_(collection) {}
    void skip(const std::optional<std::int64_t>& id, std::string_view why);
    void fail(const std::exception& e);
    // The count of those not written one by one.
    void finish() const;

   private:
    bool shown();
    std::string_view collection_;
    std::size_t count_ = 0;
  };
  // Each record of a 200 reply, decoded element by element, handed to take
  // with the memory its reading was counted (0 for a reply parsed whole).
  template <class R, class Take>
  static void forEachRecord(const HttpReply& reply, const ReadReply& read, SkipLog& log,
                            Take&& take);
  // Who may own a reply record: the signed-in account's code (empty when
  // nobody is signed in) and the structures it holds (its stored structures,
  // the current structure and the current user's). While the current
  // structure has no id (the backend holds none of the account's), this
  // device writes its records without a structure, and takes them back so.
  struct Owner {
    std::string account;
    std::unordered_set<std::int64_t> structures;
    bool withoutStructure = false;
  };
  Owner ownerIn(const objectdb::Txn& txn) const;
  // Why a reply record may not be stored; null when it may. It must carry the
  // account's code and, where its type has one, a structure the account holds
  // (a user account may have none yet, nor any record while the current
  // structure has no id). Another account's public catalogue
  // entry is taken, but never over a stored record without another account's code.
  template <class R>
  static const char* refusal(const R& r, const Owner& owner,
                             const objectdb::Collection<R>& records, const objectdb::Txn& txn);
  // What storing a reply record does to its pending mark.
  enum class Settle : std::uint8_t { none, forget, mark };
  // Reply records stored by one put: a batch's records are all that exist at
  // once, up to kStoreBatch records or kStoreBatchMemory of their reading; a
  // large record is put alone, so that only one is held beside the stored
  // forms of the others.
  static constexpr std::size_t kStoreBatch = 256;
  static constexpr std::size_t kStoreBatchMemory = std::size_t{4} << 20;
  // A reply of this size or more is read through first, then stored in
  // several commits, each of up to kCommitRecords records or kCommitMemory of
  // their reading: the store's buffers of changed pages, which it keeps for
  // reuse, stay at one part's size. A reply found unreadable stores nothing.
  static constexpr std::size_t kStoreInParts = std::size_t{8} << 20;
  static constexpr std::size_t kCommitRecords = 16384;
  static constexpr std::size_t kCommitMemory = std::size_t{32} << 20;
  // A reply copy older than a pending local change leaves it in place.
  static bool isOlder(const std::optional<DateTime>& reply, const std::optional<DateTime>& local);

  std::shared_ptr<objectdb::ObjectDb> database_;
  std::shared_ptr<HttpClient> client_;
  // A route whose requests fail: since when, how many times in a row, and
  // whether a retry of its collection is owed.
  struct Failing {
    std::string_view collection;
    int failures = 0;
    std::int64_t failedAtMs = 0;
    bool owed = false;
    // Its wait is over (or the clock moved back past its failure).
    bool due(std::int64_t nowMs) const;
  };
  // Notes a request's end: a route that failed, or one that succeeded, which
  // may start a retry run.
  void noteOutcome(std::string_view path, std::string_view collection,
                   const std::exception_ptr& error);
  // What a run started now sends; empty when nothing is owed.
  Retry takeRetry();

  std::map<std::type_index, std::shared_ptr<void>> lanes_;
  int busy_ = 0;
  bool leftOffline_ = false;
  std::map<std::string_view, Failing> failing_;  // by path (routes are constants)
  // A retry run is under way.
  std::shared_ptr<bool> retrying_ = std::make_shared<bool>(false);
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
  noteOutcome(route.path, R::kClassName, batch->error);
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
    const auto owned = [&](const R& r) { return route.owns == nullptr || route.owns(r); };
    for (const auto& [id, version] : pending) {
      if (slotOf.contains(id)) continue;
      if (auto r = records.get(txn, id); r && owned(*r)) add(std::move(*r), false, true);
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

  // The reply's text is read into records as they are stored.
  const auto read = std::make_shared<ReadReply>();
  HttpRequest request;
  request.method = "POST";
  request.path = std::string(route.path);
  request.query = query(route.withStructureId);
  request.body = std::move(body);
  request.readJson = [read](std::string& text) { return readReply(text, *read); };
  const HttpReply reply = co_await client_->send(std::move(request));

  bool listed = false;
  if (read->read) {
    listed = read->isList;
    if (reply.status == 200 && !listed) {
      throw SyncReplyError("The reply of " + std::string(route.path) + " is not a list");
    }
  } else if (reply.status == 200) {
    listed = reply.json && reply.json->is_array();
    if (reply.hasBody() && !listed) {
      throw SyncReplyError("The reply of " + std::string(route.path) + " is not a list");
    }
  }
  // Only a list acknowledges: an empty 200 reply (a misbehaving proxy) leaves
  // every sent change pending.
  const bool acknowledged = reply.status == 200 && listed;
  // What the accepted hook is told: the changes carried, before acknowledging trims them.
  const PendingChanges::Versions carried = route.accepted ? sent : PendingChanges::Versions{};

  const bool inParts = reply.status == 200 && read->read && read->text.size() >= kStoreInParts;
  if (inParts) {
    bool isList = false;
    if (!checkJsonList(read->text, isList)) {
      throw HttpError(HttpErrorKind::kUnreadableReply,
                      HttpError::textFor(HttpErrorKind::kUnreadableReply));
    }
  }

  SyncOutcome outcome;
  SkipLog skipped(collection);
  database_->write([&](objectdb::WriteTxn& txn) {
    // Compared before the sent changes are acknowledged: a reply copy older
    // than a local change leaves it local and pending, sent or not.
    const PendingChanges::Versions pending = PendingChanges::of(txn, collection);
    const Owner owner = ownerIn(txn);
    std::vector<R> kept;
    kept.reserve(kStoreBatch);
    // What storing each kept record settles: its pending mark goes (superseded
    // by the backend's copy) or comes (another route's newer copy).
    std::vector<Settle> settles;
    std::size_t keptMemory = 0;
    std::size_t uncommitted = 0;        // records put since the last commit
    std::size_t uncommittedMemory = 0;  // and the memory of their reading
    const auto settle = [&](const R& r, Settle how) {
      if (how == Settle::forget) PendingChanges::forget(txn, collection, *r.id);
      if (how == Settle::mark) PendingChanges::mark(txn, collection, *r.id);
    };
    const auto store = [&] {
      if (route.refresh) route.refresh(kept);
      try {
        const std::vector<std::int64_t> ids = records.putAll(txn, kept);
        outcome.storedIds.insert(outcome.storedIds.end(), ids.begin(), ids.end());
        for (std::size_t i = 0; i < kept.size(); ++i) settle(kept[i], settles[i]);
      } catch (const objectdb::LimitError&) {
        // One the store cannot hold: each is put alone, and only it is left out.
        for (std::size_t i = 0; i < kept.size(); ++i) {
          try {
            outcome.storedIds.push_back(records.put(txn, kept[i]));
            settle(kept[i], settles[i]);
          } catch (const objectdb::LimitError& each) {
            skipped.skip(kept[i].id, "a record the store cannot hold (" +
                                         std::string(each.what()) + ")");
          }
        }
      }
      uncommitted += kept.size();
      uncommittedMemory += keptMemory;
      kept.clear();
      settles.clear();
      keptMemory = 0;
      if (inParts && (uncommitted >= kCommitRecords || uncommittedMemory >= kCommitMemory)) {
        txn.commitAndContinue();
        uncommitted = uncommittedMemory = 0;
      }
    };
    const auto take = [&](R r, std::size_t memory) {
      if (const char* why = refusal(r, owner, records, txn)) {
        skipped.skip(r.id, why);
        return;
      }
      bool strayed = false;  // another route's record, newer than ours
      if (route.owns && !route.owns(r)) {
        if (!r.id || pending.contains(*r.id)) return;
        const auto local = records.get(txn, *r.id);
        if (local && !isOlder(local->updateAt, r.updateAt)) return;
        strayed = true;
      }
      if (route.received) route.received(r);
      Settle how = Settle::none;
      if (r.id && pending.contains(*r.id)) {
        objectdb::CollectionCore& core = records.core();
        const bool undecodable = core.setAsideUndecodable(txn, *r.id);
        auto local = undecodable ? std::nullopt : records.get(txn, *r.id);
        if (!local && !undecodable && core.holdsUnreached(txn, *r.id)) {
          // A change whose stored copy a damaged entry hides until the store is mended cannot be
          // compared, nor taken for what was set aside: it stays, pending, and is sent once
          // readable again.
          sent.erase(*r.id);
          logError(std::string(collection) + " " + std::to_string(*r.id) +
                   ": the local copy cannot be read until the store is mended; its change stays "
                   "pending");
          return;
        }
        // A change the mend set aside whose bytes read as the record is put back: compared as
        // any pending change, and sent unless the backend's copy is newer.
        if (!local && !undecodable && core.restoreSetAside(txn, *r.id)) {
          local = records.get(txn, *r.id);
        }
        if (!local && (undecodable || core.holdsSetAside(txn, *r.id))) {
          // A change that cannot be read, now or ever, cannot be compared nor sent: its bytes
          // stay aside until the account signs out, the store tells it once, and the backend's
          // copy is stored so that the record shows.
          sent.erase(*r.id);
          database_->leaveOutChange(std::string(collection), *r.id);
          how = Settle::forget;
        } else {
          // A change made while this push was under way is newer than any reply to it,
          // whatever time the backend stamped: it stays, pending.
          const auto sentVersion = sent.find(*r.id);
          if (local && sentVersion != sent.end() && sentVersion->second != pending.at(*r.id)) {
            sent.erase(sentVersion);
            return;
          }
          if (local && isOlder(r.updateAt, local->updateAt)) {
            if (sent.erase(*r.id) > 0) {
              logError(std::string(collection) + " " + std::to_string(*r.id) +
                       ": the backend answered an older copy; the local change stays pending");
            }
            return;
          }
          how = Settle::forget;  // superseded by the backend's copy
        }
      }
      if (route.keepLocal && r.id) {
        if (const auto local = records.get(txn, *r.id)) route.keepLocal(r, *local);
      }
      // A record without an id takes one from the generator of new records, so
      // that no id is given twice in the collection.
      if (!r.id) r.id = getId();
      if (strayed) how = Settle::mark;
      kept.push_back(std::move(r));
      settles.push_back(how);
      keptMemory += memory;
      if (kept.size() == kStoreBatch || keptMemory >= kStoreBatchMemory) store();
    };
    if (reply.status == 200) forEachRecord<R>(reply, *read, skipped, take);
    store();
    if (acknowledged) PendingChanges::acknowledge(txn, collection, sent);
    outcome.size = static_cast<std::int64_t>(records.sizeInBytes(txn, true));
  });
  // The reply's text goes now, not when this frame ends: the pages that
  // follow the store are told of the commit before it does.
  std::string().swap(read->text);
  skipped.finish();
  if (acknowledged && route.accepted) route.accepted(carried);
  co_return outcome;
}

template <class R, class Take>
void CollectionExchange::forEachRecord(const HttpReply& reply, const ReadReply& read,
                                       SkipLog& log, Take&& take) {
  const auto decode = [&](const Json& element) -> std::optional<R> {
    try {
      std::optional<R> r = record::fromJson<R>(element);
      if (!r) throw record::RecordReadError(std::string(R::kClassName) + " is null");
      return r;
    } catch (const std::exception& e) {
      log.fail(e);
      return std::nullopt;
    }
  };
  const auto each = [&](Json&& element, std::size_t memory) {
    std::optional<R> r = decode(element);
    element = Json();  // decoded: only the record is held from here
    if (r) take(std::move(*r), memory);
  };
  if (read.read) {
    const JsonListLimits limits = replyRecordLimits<R>();
    const auto refused = [&](std::optional<std::int64_t> id, JsonRefusal why) {
      log.skip(id, why == JsonRefusal::storedForm
                       ? "a record whose stored form would reach 16 MiB"
                       : "a record too large to read");
    };
    bool isList = false;
    if (!readJsonList(read.text, limits, each, refused, isList)) {
      throw HttpError(HttpErrorKind::kUnreadableReply,
                      HttpError::textFor(HttpErrorKind::kUnreadableReply));
    }
  } else if (reply.json && reply.json->is_array()) {
    for (const Json& element : *reply.json) {
      if (std::optional<R> r = decode(element)) take(std::move(*r), 0);
    }
  }
}

template <class R>
const char* CollectionExchange::refusal(const R& r, const Owner& owner,
                                        const objectdb::Collection<R>& records,
                                        const objectdb::Txn& txn) {
  if constexpr (requires { r.apiObjetId; }) {
    if (owner.account.empty() || !r.apiObjetId || r.apiObjetId->empty()) {
      return "a record without the account's code";
    }
    if (*r.apiObjetId != owner.account) {
      if constexpr (requires { r.isPublic; }) {
        if (r.isPublic.value_or(false)) {
          const auto local = r.id ? records.get(txn, *r.id) : std::nullopt;
          if (!local || (local->apiObjetId && *local->apiObjetId != owner.account)) return nullptr;
        }
      }
      return "a record of another account";
    }
  }
  if constexpr (requires { r.structureId; }) {
    const bool mayHaveNone = std::is_same_v<R, UserAccount> || owner.withoutStructure;
    if (r.structureId ? !owner.structures.contains(*r.structureId) : !mayHaveNone) {
      return "a record of a structure the account does not hold";
    }
  }
  return nullptr;
}

}  // namespace zelvora
