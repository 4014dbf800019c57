/*
 * Implements the expense interface on the shared frame, with DepenseQuery as the type its filters
 * build on. The finders only read, while insertDepenseRepeat writes both the copy and its source.
 */
#pragma once

#include "domain/core/interfaces/depense_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/depense_schema.h"

namespace zelvora {

// The expenses and expense requests over the repository frame.
class DepenseRepositoryImpl final : public RepositoryFrame<DepenseRepository, DepenseQuery> {
 public:
  QCoro::Task<std::vector<Depense>> findAllDepenses() override;
  QCoro::Task<std::vector<Depense>> findAllDepensesByCreateDateBetween(DateTime start,
                                                                       DateTime end) override;
  QCoro::Task<ListRows<Depense>> findDepenseRowsByCreateDateBetween(DateTime start,
                                                                    DateTime end) override;
  // Default arguments follow the static type of the call, so a call through the interface takes
  // the interface's default; keep the two equal.
  QCoro::Task<std::vector<Depense>> findAllDepensesByCreateDateBetweenByState(
      DemandeDepenseState state, DateTime start, DateTime end,
      Reading reading = Reading::AfterPull) override;
  QCoro::Task<std::vector<Depense>> findAllDepensesByCreateDateBetweenByStateByAccount(
      DemandeDepenseState state, DateTime start, DateTime end, std::int64_t userId,
      Reading reading = Reading::AfterPull) override;
  QCoro::Task<std::vector<Depense>> findAllDepensesByCommandeId(std::int64_t commandeId) override;
  // Updates the copy's updateAt and apiObjetId in place when it stores it; createAt stays as the
  // caller set it.
  QCoro::Task<bool> insertDepenseRepeat(Depense& copy, const Depense& source) override;
};

}  // namespace zelvora
