#pragma once

#include "domain/models/sale_rates.h"
#include "domain/store/codec_names.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(SaleRates, saleRates)

// The rates of the sales made on this device, under their invoices' ids. No
// index; never sent.
const objectdb::CollectionSchema& SaleRatesSchema();

}  // namespace zelvora
