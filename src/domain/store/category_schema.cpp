#include "domain/store/category_schema.h"

namespace zelvora {

const objectdb::CollectionSchema& CategorySchema() {
  static const objectdb::CollectionSchema schema = store::collectionSchema<Category>();
  return schema;
}

const objectdb::EmbeddedSchema& ModelCategoryEmbeddedSchema() {
  static const objectdb::EmbeddedSchema schema = store::embeddedSchema<ModelCategoryEmbedded>();
  return schema;
}

}  // namespace zelvora
