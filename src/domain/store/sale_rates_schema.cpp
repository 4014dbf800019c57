/*
 * Defines the codecs of SaleRates and builds its schema, with no index passed, on the first call.
 */
#include "domain/store/sale_rates_schema.h"

#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(SaleRates, saleRates)

const objectdb::CollectionSchema& SaleRatesSchema() {
  static const objectdb::CollectionSchema schema = store::collectionSchema<SaleRates>();
  return schema;
}

}  // namespace zelvora
