#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "domain/providers/category_repository_impl.h"

namespace zelvora {

// Categories of products and services, and units.
class CategoryServices {
 public:
  CategoryServices() : category(sharedRepository<CategoryRepository, CategoryRepositoryImpl>()) {}

  QCoro::Task<std::vector<Category>> findAllCategorysByType(CategoryType type) {
    return category->findAllCategorysByType(type);
  }
  QCoro::Task<std::optional<Category>> findCategoryById(std::int64_t id) {
    return category->findCategoryById(id);
  }
  QCoro::Task<std::int64_t> insertCategory(Category& c) { return category->insertCategory(c); }
  QCoro::Task<std::int64_t> updateCategory(Category& c) { return category->updateCategory(c); }
  QCoro::Task<bool> deleteCategory(Category& c) { return category->deleteCategory(c); }
  // The stored categories with these ids, as the store holds them now.
  std::vector<Category> storedCategories(const std::vector<std::int64_t>& ids) {
    return category->storedRecords(ids);
  }

  const std::shared_ptr<CategoryRepository> category;
};

}  // namespace zelvora
