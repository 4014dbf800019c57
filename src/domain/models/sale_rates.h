#pragma once

#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"

namespace zelvora {

// The structure's rates a sale made on this device was priced with, under
// its invoice's id. Kept on the device only: the invoice itself carries no
// rate, and a reprint here prints these.
struct SaleRates {
  record::Opt<std::int64_t> id;  // the invoice's
  record::Opt<double> margeProduit;
  record::Opt<double> tva;
  record::Opt<double> remise;
  record::Opt<DateTime> updateAt;  // when the sale was made

  static constexpr std::string_view kClassName = "SaleRates";

  static constexpr auto fields() {
    using record::field;
    return record::FieldList{
        field("id", &SaleRates::id),
        field("margeProduit", &SaleRates::margeProduit),
        field("tva", &SaleRates::tva),
        field("remise", &SaleRates::remise),
        field("updateAt", &SaleRates::updateAt),
    };
  }
};

}  // namespace zelvora
