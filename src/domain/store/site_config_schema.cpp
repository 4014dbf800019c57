/*
 * Defines the codecs of SiteConfig and keeps one schema, built without an index on first use.
 */
#include "domain/store/site_config_schema.h"

#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(SiteConfig, siteConfig)

const objectdb::CollectionSchema& SiteConfigSchema() {
  static const objectdb::CollectionSchema schema = store::collectionSchema<SiteConfig>();
  return schema;
}

}  // namespace zelvora
