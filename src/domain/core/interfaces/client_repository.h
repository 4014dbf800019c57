#pragma once

#include <QCoroTask>
#include <cstdint>
#include <vector>

#include "domain/models/client.h"

namespace zelvora {

// The clients of the local database, each change pushed to the backend.
class ClientRepository {
 public:
  virtual ~ClientRepository() = default;

  // Stamps the record (dates, id when it has none, account reference), stores
  // it and starts its push; returns its id. The record is changed in place.
  virtual QCoro::Task<std::int64_t> insertClient(Client& client) = 0;
  // Renews updateAt, stores the record and starts its push; returns its id.
  virtual QCoro::Task<std::int64_t> updateClient(Client& client) = 0;
  // Sets deleteAt and updateAt, stores the record and starts its push; true
  // when it was stored under its own id.
  virtual QCoro::Task<bool> deleteClient(Client& client) = 0;
  // After a pull: the current structure's records not deleted, newest change first.
  virtual QCoro::Task<std::vector<Client>> findAllClients() = 0;
  // Push of the record with this id and pull of the collection when online;
  // never fails.
  virtual QCoro::Task<> sync(std::int64_t id) = 0;
};

}  // namespace zelvora
