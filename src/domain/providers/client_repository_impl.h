#pragma once

#include "domain/core/interfaces/client_repository.h"
#include "domain/providers/repository_frame.h"

namespace zelvora {

// The clients: exactly the repository frame.
class ClientRepositoryImpl final
    : public ClientRepository,
      public RepositoryFrame<Client, &SynchronisationSmartRepository::syncClientSchema> {
 public:
  QCoro::Task<std::int64_t> insertClient(Client& client) override;
  QCoro::Task<std::int64_t> updateClient(Client& client) override;
  QCoro::Task<bool> deleteClient(Client& client) override;
  QCoro::Task<std::vector<Client>> findAllClients() override;
  QCoro::Task<> sync(std::int64_t id) override;
};

}  // namespace zelvora
