/*
 * Forwards the planning tasks' reads and writes to the shared TacheRepository, returning its
 * coroutine tasks without awaiting them.
 */
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "domain/providers/tache_repository_impl.h"

namespace zelvora {

// The planning tasks.
class TacheServices {
 public:
  TacheServices() : tache(sharedRepository<TacheRepository, TacheRepositoryImpl>()) {}

  QCoro::Task<std::vector<Tache>> findAllTaches() { return tache->findAllTaches(); }
  QCoro::Task<std::vector<Tache>> findAllTacheByEmployeAccountId(std::int64_t userId) {
    return tache->findAllTacheByEmployeAccountId(userId);
  }
  // The insert, update and delete calls pass the caller's object by reference, so it must live
  // until the returned task has finished.
  QCoro::Task<std::int64_t> insertTache(Tache& t) { return tache->insertTache(t); }
  QCoro::Task<std::int64_t> updateTache(Tache& t) { return tache->updateTache(t); }
  QCoro::Task<bool> deleteTache(Tache& t) { return tache->deleteTache(t); }

  const std::shared_ptr<TacheRepository> tache;
};

}  // namespace zelvora
