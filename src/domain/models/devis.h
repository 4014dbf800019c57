/*
 * Pairs each member of a quote with the text key it goes by, so that code can walk a Devis without
 * naming its members one by one. The struct holds the values and fields() holds the description;
 * the two are joined by member pointers alone. The nested client, item lines, catalogue entries
 * and measures use the embedded twins, declared in the same headers as the full records.
 */
#pragma once

#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"
#include "domain/models/embedded/catalogue_embedded.h"
#include "domain/models/embedded/client_embedded.h"
#include "domain/models/embedded/equipement_embedded.h"
#include "domain/models/embedded/mesure_embedded.h"
#include "domain/models/ennum/devis_status.h"

namespace zelvora {

// A quote for a client, as the backend sends it: signatures, the client's
// notes, item lines, catalogue entries and measures, with three totals.
// It has no copy operation and no map form.
struct Devis {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::int64_t> structureId;
  record::Opt<std::int64_t> clientId;
  record::Opt<std::int64_t> tacheId;
  record::Opt<std::string> label;
  record::Opt<std::string> reference;
  record::Opt<std::string> description;
  record::TextList noteClient;
  record::Opt<std::string> signatureClient;
  record::Opt<std::string> signatureResponsable;
  // Held apart from clientId: setting one does not set the other, so code that changes the client
  // must update both.
  record::Ref<ClientEmbedded> client;
  record::Opt<DevisStatus> devisStatus;
  record::RefList<EquipementEmbedded> equipements;
  record::RefList<CatalogueEmbedded> catalogues;
  record::RefList<MesureEmbedded> mesures;
  // The three amounts are plain stored values. Nothing here adds them up or recomputes them when
  // equipements changes.
  record::Opt<double> montantTotal;
  record::Opt<double> montantEquipement;
  record::Opt<double> montantMainOeuvre;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;
  record::Opt<DateTime> deleteAt;

  static constexpr std::string_view kClassName = "Devis";

  static constexpr auto fields() {
    using record::field;
    // A member added to the struct but not listed here still compiles, yet stays out of the
    // description.
    return record::FieldList{
        field("id", &Devis::id),
        field("apiObjetId", &Devis::apiObjetId),
        field("structureId", &Devis::structureId),
        field("clientId", &Devis::clientId),
        field("tacheId", &Devis::tacheId),
        field("label", &Devis::label),
        field("reference", &Devis::reference),
        field("description", &Devis::description),
        field("noteClient", &Devis::noteClient),
        field("signatureClient", &Devis::signatureClient),
        field("signatureResponsable", &Devis::signatureResponsable),
        field("client", &Devis::client),
        field("devisStatus", &Devis::devisStatus),
        field("equipements", &Devis::equipements),
        field("catalogues", &Devis::catalogues),
        field("mesures", &Devis::mesures),
        field("montantTotal", &Devis::montantTotal),
        field("montantEquipement", &Devis::montantEquipement),
        field("montantMainOeuvre", &Devis::montantMainOeuvre),
        field("createAt", &Devis::createAt),
        field("updateAt", &Devis::updateAt),
        field("deleteAt", &Devis::deleteAt),
    };
  }
};

}  // namespace zelvora
