#pragma once

#include <QCoroTask>
#include <cstdint>
#include <vector>

#include "core/list/list_rows.h"
#include "domain/core/interfaces/record_repository.h"
#include "domain/models/client.h"

namespace zelvora {

// The clients of the local database, each change pushed to the backend.
class ClientRepository : public RecordRepository<Client> {
 public:
  // Stamps the record (dates, id when it has none, account reference), stores
  // it and starts its push; returns its id. The record is changed in place.
  QCoro::Task<std::int64_t> insertClient(Client& client) { return insert(client); }
  // Renews updateAt, stores the record and starts its push; returns its id.
  QCoro::Task<std::int64_t> updateClient(Client& client) { return update(client); }
  // Sets deleteAt and updateAt, stores the record and starts its push; true
  // when it was stored under its own id.
  QCoro::Task<bool> deleteClient(Client& client) { return remove(client); }
  // After a pull: the current structure's records not deleted, newest change first.
  virtual QCoro::Task<std::vector<Client>> findAllClients(Reading reading = Reading::AfterPull) = 0;
  // The same as rows of a list whose records are built when shown. By
  // default, from the records findAllClients gives.
  virtual QCoro::Task<ListRows<Client>> findClientRows() {
    co_return rowsOfRecords(co_await findAllClients());
  }
};

}  // namespace zelvora
