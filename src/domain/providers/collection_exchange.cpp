#include "domain/providers/collection_exchange.h"

#include "domain/providers/session_state.h"

namespace zelvora {

CollectionExchange::CollectionExchange(std::shared_ptr<objectdb::ObjectDb> database,
                                       std::shared_ptr<HttpClient> client)
    : database_(std::move(database)), client_(std::move(client)) {}

HttpRequest::Pairs CollectionExchange::query(bool withStructureId) {
  const UserAccount& user = *SessionState::shared()->currentUser;
  HttpRequest::Pairs pairs{{"apiObjetId", user.apiObjetId.value_or("")}};
  if (withStructureId) {
    pairs.emplace_back("structureId", user.structureId ? std::to_string(*user.structureId) : "");
  }
  return pairs;
}

std::string CollectionExchange::signedInAccount() {
  return SessionState::shared()->accountReference().value_or(std::string());
}

bool CollectionExchange::isOlder(const std::optional<DateTime>& reply,
                                 const std::optional<DateTime>& local) {
  if (!local) return false;
  // The wire carries milliseconds: a copy of the same change is not older.
  return !reply || reply->millisecondsSinceEpoch() < local->millisecondsSinceEpoch();
}

}  // namespace zelvora
