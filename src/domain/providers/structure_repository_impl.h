#pragma once

#include <QSettings>
#include <memory>

#include "domain/core/interfaces/structure_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/structure_schema.h"

namespace zelvora {

// The structures; the inserts and the update of the one in use write the
// "currentStructureId" preference.
class StructureRepositoryImpl final : public RepositoryFrame<StructureRepository, StructureQuery> {
 public:
  // `preferences` defaults to the one registered.
  explicit StructureRepositoryImpl(std::shared_ptr<QSettings> preferences = {});

  QCoro::Task<std::int64_t> insertStructure(Structure& structure) override;
  QCoro::Task<std::int64_t> insertAnotherStructure(Structure& structure) override;
  QCoro::Task<std::int64_t> updateStructure(Structure& structure) override;
  std::optional<Structure> findStructureById(std::int64_t id) const override;
  std::optional<Structure> getCurrentStructure() const override;
  QCoro::Task<std::vector<Structure>> getAllStructure() override;

 private:
  std::int64_t store(Structure& structure);
  void makeCurrent(std::int64_t id);

  std::shared_ptr<QSettings> preferences_;
};

}  // namespace zelvora
