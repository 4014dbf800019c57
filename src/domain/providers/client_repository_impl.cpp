#include "domain/providers/client_repository_impl.h"

namespace zelvora {

QCoro::Task<std::vector<Client>> ClientRepositoryImpl::findAllClients() { return listRecords(); }

QCoro::Task<ListRows<Client>> ClientRepositoryImpl::findClientRows() {
  return listRows();
}

}  // namespace zelvora
