#pragma once

#include "domain/core/interfaces/category_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/category_schema.h"

namespace zelvora {

// The categories of products and services, and units over the repository frame.
class CategoryRepositoryImpl final
    : public CategoryRepository,
      public RepositoryFrame<Category, &SynchronisationSmartRepository::syncCategorySchema,
                             CategoryQuery> {
 public:
  QCoro::Task<std::int64_t> insertCategory(Category& category) override;
  QCoro::Task<std::int64_t> updateCategory(Category& category) override;
  QCoro::Task<bool> deleteCategory(Category& category) override;
  QCoro::Task<std::vector<Category>> findAllCategorysByType(CategoryType type) override;
  QCoro::Task<std::optional<Category>> findCategoryById(std::int64_t id) override;
  QCoro::Task<> sync(std::int64_t id) override;
};

}  // namespace zelvora
