#pragma once

#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"

namespace zelvora {

// One payment received for an invoice; it exists only inside its invoice and
// has no id. No copy operation and no map form.
struct PayementHistorieEmbedded {
  record::Opt<std::string> apiObjetId;
  // The invoice's amount to pay when the payment was made.
  record::Opt<double> montantTotal;
  record::Opt<double> montantPaye;
  record::Opt<double> montantRestant;
  record::Opt<DateTime> payedAt;

  static constexpr std::string_view kClassName = "PayementHistorieEmbedded";

  static constexpr auto fields() {
    using record::field;
    return record::FieldList{
        field("apiObjetId", &PayementHistorieEmbedded::apiObjetId),
        field("montantTotal", &PayementHistorieEmbedded::montantTotal),
        field("montantPaye", &PayementHistorieEmbedded::montantPaye),
        field("montantRestant", &PayementHistorieEmbedded::montantRestant),
        field("payedAt", &PayementHistorieEmbedded::payedAt),
    };
  }
};

}  // namespace zelvora
