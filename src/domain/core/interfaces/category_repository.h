#pragma once

#include <QCoroTask>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/date_time.h"
#include "domain/core/interfaces/record_repository.h"
#include "domain/models/category.h"

namespace zelvora {

// The categories of products and services, and units of the local database. Insert, update and
// logical delete are the repository frame's; every list pulls the collection first and reads the
// current structure's records not deleted, newest change first.
class CategoryRepository : public RecordRepository<Category> {
 public:
  QCoro::Task<std::int64_t> insertCategory(Category& category) { return insert(category); }
  QCoro::Task<std::int64_t> updateCategory(Category& category) { return update(category); }
  QCoro::Task<bool> deleteCategory(Category& category) { return remove(category); }
  // The categories of one type.
  virtual QCoro::Task<std::vector<Category>> findAllCategorysByType(CategoryType type) = 0;
  // The stored category with this id, whatever its structure and deleteAt; no pull.
  virtual QCoro::Task<std::optional<Category>> findCategoryById(std::int64_t id) = 0;
};

}  // namespace zelvora
