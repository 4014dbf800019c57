#pragma once

#include "domain/models/category.h"
#include "domain/store/codec_names.h"
#include "domain/store/query_ops.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(Category, category)
ZELVORA_EMBEDDED_CODEC_NAMES(ModelCategoryEmbedded, modelCategoryEmbedded)

// Categories of products and services and units of the structures, under
// their `id`; no index.
const objectdb::CollectionSchema& CategorySchema();
// A category held in a structure's category and unit lists.
const objectdb::EmbeddedSchema& ModelCategoryEmbeddedSchema();

class CategoryQuery : public store::QueryOps<Category, CategoryQuery> {
 public:
  using QueryOps::QueryOps;

  // Compared by the stored constant name; a category without type never matches.
  CategoryQuery categoryTypeEqualTo(CategoryType type) const {
    return filter(objectdb::Filter::equalTo("categoryType", objectdb::QueryValue(enumName(type))));
  }
};

// The Category collection as a query.
inline CategoryQuery categorys(objectdb::ObjectDb& db) {
  return store::collectionQuery<CategoryQuery, Category>(db);
}

}  // namespace zelvora
