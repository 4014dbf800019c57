/*
 * Generates the codec functions for invoices and their payment entries, builds both schemas once
 * on first use, and defines the query conditions on seller, date and status. Statuses are compared
 * by constant name, for one status or for a group.
 */
#include "domain/store/facture_schema.h"

#include "domain/store/record_codec.h"

#include <vector>

#include "domain/store/indexes.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(Facture, facture)
ZELVORA_EMBEDDED_CODEC_DEFINITIONS(PayementHistorieEmbedded, payementHistorieEmbedded)

const objectdb::CollectionSchema& FactureSchema() {
  // The period index is given the amounts, status, seller and update date; these strings have to
  // follow the record's property names.
  static const objectdb::CollectionSchema schema =
      store::collectionSchema<Facture>({store::structureIdIndex()},
                                         {store::periodIndex(
                                             {"montantTotal", "resteApayer", "montantMainOeuvre",
                                              "montantMargeMateriel", "factureStatus", "vendeurId",
                                              "updateAt"})});
  return schema;
}

const objectdb::EmbeddedSchema& PayementHistorieEmbeddedSchema() {
  static const objectdb::EmbeddedSchema schema = store::embeddedSchema<PayementHistorieEmbedded>();
  return schema;
}

FactureQuery FactureQuery::vendeurIdEqualTo(std::int64_t vendeurId) const {
  return filter(objectdb::Filter::equalTo("vendeurId", vendeurId));
}

FactureQuery FactureQuery::createAtBetween(const DateTime& lower, const DateTime& upper) const {
  return filter(objectdb::Filter::between("createAt", lower, upper));
}

FactureQuery FactureQuery::factureStatusEqualTo(FactureStatus status) const {
  return filter(objectdb::Filter::equalTo("factureStatus", enumName(status)));
}

FactureQuery FactureQuery::factureStatusAnyOf(std::initializer_list<FactureStatus> statuses) const {
  // One equality filter is built per status, so two statuses give two filters. They are wrapped in
  // a single group, because adding them one by one would demand both at once, which no invoice can
  // meet.
  std::vector<objectdb::Filter> any;
  for (FactureStatus s : statuses)
    any.push_back(objectdb::Filter::equalTo("factureStatus", enumName(s)));
  // The list is moved into the group, so `any` must not be read afterwards.
  return filter(objectdb::Filter::anyOf(std::move(any)));
}

}  // namespace zelvora
