#pragma once

#include "domain/models/contact_us_config.h"
#include "domain/store/codec_names.h"
#include "domain/store/query_ops.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(ContactUsConfig, contactUsConfig)

// The support contact record, under its `id`; the application reads id 1
// (db.collection<ContactUsConfig>().get(1)). No index.
const objectdb::CollectionSchema& ContactUsConfigSchema();

// The whole collection: no condition and no sort.
class ContactUsConfigQuery : private store::QueryOps<ContactUsConfig, ContactUsConfigQuery> {
  using Base = store::QueryOps<ContactUsConfig, ContactUsConfigQuery>;

 public:
  using Base::Base;
  using Base::count;
  using Base::findAll;
  using Base::findFirst;
  using Base::limit;
  using Base::query;
};

// The ContactUsConfig collection as a query.
inline ContactUsConfigQuery contactUsConfigs(objectdb::ObjectDb& db) {
  return store::collectionQuery<ContactUsConfigQuery, ContactUsConfig>(db);
}

}  // namespace zelvora
