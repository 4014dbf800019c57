/*
 * Inserts tasks stamped with the signed-in user as creator and lists them, either all or narrowed
 * by employee, through the repository frame.
 */
#include "domain/providers/tache_repository_impl.h"

namespace zelvora {

QCoro::Task<std::int64_t> TacheRepositoryImpl::insert(Tache& tache) {
  co_return insertRecord(
      tache, [](Tache& t) { t.createAccountId = SessionState::shared()->currentUser->id; });
}

QCoro::Task<std::vector<Tache>> TacheRepositoryImpl::findAllTaches(Reading reading) {
  return listRecords(reading);
}

QCoro::Task<std::vector<Tache>> TacheRepositoryImpl::findAllTacheByEmployeAccountId(
    std::int64_t employeAccountId, Reading reading) {
  return listRecords(
      [employeAccountId](TacheQuery q) {
        // Two accounts go into the filter: the employee asked for and the signed-in user, whose id
        // is read when the filter runs.
        return q.employeOrCreateAccountIdEqualTo(employeAccountId,
                                                 SessionState::shared()->currentUser->id);
      },
      reading);
}

}  // namespace zelvora
