#include "domain/providers/collection_exchange.h"

#include <span>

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

void CollectionExchange::noteOutcome(const std::exception_ptr& error) {
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const HttpError&) {
      failing_ = true;  // the backend did not answer, or refused the request
    } catch (...) {
      // A reply or the local database at fault: the backend was reached.
    }
    return;
  }
  if (!failing_) return;
  failing_ = false;
  if (onRecovered) onRecovered();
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
  if (out.isList) out.text = std::move(text);
  return true;
}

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
  if (owner.account.empty()) return owner;
  owner.withoutStructure = !session.currentStructure->id;
  if (const auto& id = session.currentStructure->id) owner.structures.insert(*id);
  if (const auto& id = session.currentUser->structureId) owner.structures.insert(*id);
  for (const auto& core : database_->collections()) {
    if (core->name() != Structure::kClassName) continue;
    database_->collection<Structure>().query().forEachFields(
        txn, {"apiObjetId"}, [&](std::int64_t id, std::span<const objectdb::FieldValue> v) {
          if (!v[0].isNull() && v[0].text == owner.account) owner.structures.insert(id);
        });
  }
  return owner;
}

bool CollectionExchange::isOlder(const std::optional<DateTime>& reply,
                                 const std::optional<DateTime>& local) {
  if (!local) return false;
  // The wire carries milliseconds: a copy of the same change is not older.
  return !reply || reply->millisecondsSinceEpoch() < local->millisecondsSinceEpoch();
}

}  // namespace zelvora
