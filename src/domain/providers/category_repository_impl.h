#pragma once

#include "domain/core/interfaces/category_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/category_schema.h"

namespace zelvora {

// The categories of products and services, and units over the repository frame.
class CategoryRepositoryImpl final : public RepositoryFrame<CategoryRepository, CategoryQuery> {
 public:
  QCoro::Task<std::vector<Category>> findAllCategorysByType(CategoryType type) override;
  QCoro::Task<std::optional<Category>> findCategoryById(std::int64_t id) override;

 protected:
  QCoro::Task<std::int64_t> insert(Category& category) override;
  // An edit keeps the stored product count (`qteItem`): only product saves
  // and deletes change it.
  QCoro::Task<std::int64_t> update(Category& category) override;
};

}  // namespace zelvora
