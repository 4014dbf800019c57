#include "domain/store/site_config_schema.h"

namespace zelvora {

const objectdb::CollectionSchema& SiteConfigSchema() {
  static const objectdb::CollectionSchema schema = store::collectionSchema<SiteConfig>();
  return schema;
}

}  // namespace zelvora
