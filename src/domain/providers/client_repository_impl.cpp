/*
 * Forwards both client reads to the repository frame, passing the caller's Reading on unchanged.
 */
#include "domain/providers/client_repository_impl.h"

namespace zelvora {

QCoro::Task<std::vector<Client>> ClientRepositoryImpl::findAllClients(Reading reading) {
  return listRecords(reading);
}

QCoro::Task<ListRows<Client>> ClientRepositoryImpl::findClientRows() {
  return listRows();
}

}  // namespace zelvora
