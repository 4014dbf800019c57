/*
 * Adapts the frame to categories through small callbacks that adjust a record being saved or
 * narrow a list.
 */
#include "domain/providers/category_repository_impl.h"

namespace zelvora {

QCoro::Task<std::int64_t> CategoryRepositoryImpl::insert(Category& category) {
  // Replaces whatever structureId the caller had set.
  co_return insertRecord(
      category, [](Category& c) { c.structureId = SessionState::shared()->currentStructure->id; });
}

QCoro::Task<std::int64_t> CategoryRepositoryImpl::update(Category& category) {
  co_return updateRecord(category,
                         [](const Category& stored, Category& edit) { edit.qteItem = stored.qteItem; });
}

QCoro::Task<std::vector<Category>> CategoryRepositoryImpl::findAllCategorysByType(
    CategoryType type) {
  return listRecords([type](CategoryQuery q) { return q.categoryTypeEqualTo(type); });
}

QCoro::Task<std::optional<Category>> CategoryRepositoryImpl::findCategoryById(std::int64_t id) {
  // No sync is awaited, so the answer is what the local store holds now.
  co_return database->collection<Category>().get(id);
}

}  // namespace zelvora
