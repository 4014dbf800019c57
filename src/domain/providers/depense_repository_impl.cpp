/*
 * Answers expense queries by handing a filter lambda to the inherited list helpers, and stores the
 * repeat of an expense together with a flag on its source. The finders differ in the conditions
 * they add and in whether they return records or rows. The repeat is written locally in one
 * transaction, and its push starts only after that, when something was written.
 */
#include "domain/providers/depense_repository_impl.h"

namespace zelvora {

QCoro::Task<std::vector<Depense>> DepenseRepositoryImpl::findAllDepenses() { return listRecords(); }

QCoro::Task<std::vector<Depense>> DepenseRepositoryImpl::findAllDepensesByCreateDateBetween(
    DateTime start, DateTime end) {
  // The dates are captured by value: this method returns the task without awaiting it, so its
  // parameters may be gone when the filter runs.
  return listRecords([start, end](DepenseQuery q) { return q.createAtBetween(start, end); });
}

QCoro::Task<ListRows<Depense>> DepenseRepositoryImpl::findDepenseRowsByCreateDateBetween(
    DateTime start, DateTime end) {
  return newestRows([start, end](DepenseQuery q) { return q.createAtBetween(start, end); },
                    Reading::AfterPull);
}

QCoro::Task<std::vector<Depense>> DepenseRepositoryImpl::findAllDepensesByCreateDateBetweenByState(
    DemandeDepenseState state, DateTime start, DateTime end, Reading reading) {
  return listRecords(
      [state, start, end](DepenseQuery q) {
        return q.createAtBetween(start, end).depenseStateEqualTo(state);
      },
      reading);
}

QCoro::Task<std::vector<Depense>>
DepenseRepositoryImpl::findAllDepensesByCreateDateBetweenByStateByAccount(DemandeDepenseState state,
                                                                          DateTime start,
                                                                          DateTime end,
                                                                          std::int64_t userId,
                                                                          Reading reading) {
  return listRecords(
      [state, start, end, userId](DepenseQuery q) {
        return q.neededByAccountIdEqualTo(userId)
            .createAtBetween(start, end)
            .depenseStateEqualTo(state);
      },
      reading);
}

QCoro::Task<std::vector<Depense>> DepenseRepositoryImpl::findAllDepensesByCommandeId(
    std::int64_t commandeId) {
  return listRecords([commandeId](DepenseQuery q) { return q.commandeIdEqualTo(commandeId); });
}

// Gives true only when this call stored the copy. A second call with the same source finds
// alreadyDuplicate set and gives false without writing.
QCoro::Task<bool> DepenseRepositoryImpl::insertDepenseRepeat(Depense& copy,
                                                             const Depense& source) {
  if (!copy.id || !source.id) co_return false;
  enum class Written { nothing, mark, copyAndMark };
  auto expenses = database->collection<Depense>();
  const Written written = database->write([&](objectdb::WriteTxn& txn) {
    // The source is read again inside the transaction, so the decision rests on its stored state
    // and not on the caller's possibly older object.
    std::optional<Depense> from = expenses.get(txn, *source.id);
    if (!from || from->deleteAt || from->alreadyDuplicate.value_or(false)) {
      return Written::nothing;
    }
    Written result = Written::mark;
    // A copy whose id is already stored is left as it is; only the source is flagged, and the
    // result is false.
    if (!expenses.get(txn, *copy.id)) {
      copy.updateAt = Clock::now();
      copy.apiObjetId = SessionState::shared()->accountReference();
      expenses.put(txn, copy);
      PendingChanges::mark(txn, Depense::kClassName, *copy.id);
      result = Written::copyAndMark;
    }
    // Set in the same transaction as the copy, so that the flag and the copy are stored together.
    from->alreadyDuplicate = true;
    from->updateAt = Clock::now();
    expenses.put(txn, *from);
    PendingChanges::mark(txn, Depense::kClassName, *from->id);
    return result;
  });
  // One push carries every pending change of the collection, the mark included.
  if (written != Written::nothing) startDetached(syncRecord(*source.id), "Depense push");
  co_return written == Written::copyAndMark;
}

}  // namespace zelvora
