#pragma once

#include "domain/models/site_config.h"
#include "domain/store/codec_names.h"
#include "domain/store/query_ops.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(SiteConfig, siteConfig)

// Web-shop settings of the structures, under their `id`; no index.
const objectdb::CollectionSchema& SiteConfigSchema();

// Only the two filters: a site configuration has no id where clause and no sort.
class SiteConfigQuery : private store::QueryOps<SiteConfig, SiteConfigQuery> {
  using Base = store::QueryOps<SiteConfig, SiteConfigQuery>;

 public:
  using Base::Base;
  using Base::count;
  using Base::deleteAtIsNull;
  using Base::findAll;
  using Base::findFirst;
  using Base::limit;
  using Base::query;
  using Base::structureIdEqualTo;
};

// The SiteConfig collection as a query.
inline SiteConfigQuery siteConfigs(objectdb::ObjectDb& db) {
  return store::collectionQuery<SiteConfigQuery, SiteConfig>(db);
}

}  // namespace zelvora
