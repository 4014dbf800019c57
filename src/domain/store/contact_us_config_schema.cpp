#include "domain/store/contact_us_config_schema.h"

namespace zelvora {

const objectdb::CollectionSchema& ContactUsConfigSchema() {
  static const objectdb::CollectionSchema schema = store::collectionSchema<ContactUsConfig>();
  return schema;
}

}  // namespace zelvora
