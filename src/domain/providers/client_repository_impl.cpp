#include "domain/providers/client_repository_impl.h"

namespace zelvora {

QCoro::Task<std::vector<Client>> ClientRepositoryImpl::findAllClients() { return listRecords(); }

}  // namespace zelvora
