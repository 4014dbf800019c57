/*
 * Forwards the client list's reads and writes to one repository, obtained from sharedRepository on
 * construction, and returns its tasks as they are.
 */
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "domain/providers/client_repository_impl.h"

namespace zelvora {

// The clients.
class ClientServices {
 public:
  ClientServices() : client(sharedRepository<ClientRepository, ClientRepositoryImpl>()) {}

  QCoro::Task<std::vector<Client>> findAllClients() { return client->findAllClients(); }
  QCoro::Task<ListRows<Client>> findClientRows() { return client->findClientRows(); }
  // No copy of the record is made here, so it has to outlive the returned task.
  QCoro::Task<std::int64_t> insertClient(Client& c) { return client->insertClient(c); }
  QCoro::Task<std::int64_t> updateClient(Client& c) { return client->updateClient(c); }
  QCoro::Task<bool> deleteClient(Client& c) { return client->deleteClient(c); }

  const std::shared_ptr<ClientRepository> client;
};

}  // namespace zelvora
