/*
 * Generates the codec functions for the support contact record and builds its schema once, on
 * first request.
 */
#include "domain/store/contact_us_config_schema.h"

#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(ContactUsConfig, contactUsConfig)

const objectdb::CollectionSchema& ContactUsConfigSchema() {
  static const objectdb::CollectionSchema schema = store::collectionSchema<ContactUsConfig>();
  return schema;
}

}  // namespace zelvora
