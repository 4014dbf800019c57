#include "domain/providers/client_repository_impl.h"

namespace zelvora {

QCoro::Task<std::int64_t> ClientRepositoryImpl::insertClient(Client& client) {
  co_return insertRecord(client);
}

QCoro::Task<std::int64_t> ClientRepositoryImpl::updateClient(Client& client) {
  co_return updateRecord(client);
}

QCoro::Task<bool> ClientRepositoryImpl::deleteClient(Client& client) {
  co_return deleteRecord(client);
}

QCoro::Task<std::vector<Client>> ClientRepositoryImpl::findAllClients() { return listRecords(); }

QCoro::Task<> ClientRepositoryImpl::sync(std::int64_t id) { return syncRecord(id); }

}  // namespace zelvora
