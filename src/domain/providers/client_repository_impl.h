#pragma once

#include "domain/core/interfaces/client_repository.h"
#include "domain/providers/repository_frame.h"

namespace zelvora {

// The clients: exactly the repository frame.
class ClientRepositoryImpl final : public RepositoryFrame<ClientRepository> {
 public:
  QCoro::Task<std::vector<Client>> findAllClients(Reading reading = Reading::AfterPull) override;
  QCoro::Task<ListRows<Client>> findClientRows() override;
};

}  // namespace zelvora
