/*
 * Generates the codec functions for Category and its embedded form, and hands out their two
 * schemas, each built on the first call and returned by reference thereafter.
 */
#include "domain/store/category_schema.h"

#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(Category, category)
ZELVORA_EMBEDDED_CODEC_DEFINITIONS(ModelCategoryEmbedded, modelCategoryEmbedded)

const objectdb::CollectionSchema& CategorySchema() {
  static const objectdb::CollectionSchema schema = store::collectionSchema<Category>();
  return schema;
}

const objectdb::EmbeddedSchema& ModelCategoryEmbeddedSchema() {
  static const objectdb::EmbeddedSchema schema = store::embeddedSchema<ModelCategoryEmbedded>();
  return schema;
}

}  // namespace zelvora
