/*
 * Holds the data of an invoice or a cash receipt in one struct, with the people, item lines,
 * attached documents and payment lines nested as embedded records. Two lists describe it: fields()
 * pairs every member with its key, while copyFields() names the subset open to the copy operation.
 * isCashReceipt() tells the two uses apart from the data, as no member stores the kind.
 * FinanceEntry::of takes its invoice side from here.
 */
#pragma once

#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"
#include "domain/models/embedded/client_embedded.h"
#include "domain/models/embedded/document_liee_embedded.h"
#include "domain/models/embedded/equipement_embedded.h"
#include "domain/models/embedded/payement_historie_embedded.h"
#include "domain/models/embedded/user_account_embedded.h"
#include "domain/models/ennum/facture_status.h"
#include "domain/models/ennum/payement_type.h"

namespace zelvora {

// A sale's invoice or a cash receipt. A record with a `depositaire` is a cash
// receipt (money handed in, no item lines); any other is an invoice. Nothing
// here checks the amounts against the status or the payment lines.
struct Facture {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::int64_t> structureId;
  record::Opt<std::string> reference;
  record::Opt<std::string> recetteDescription;
  // Set by the backend only; carried back unchanged.
  record::Opt<std::int64_t> tacheId;
  record::Opt<std::int64_t> devisId;
  record::Opt<std::int64_t> clientId;
  record::Opt<std::int64_t> vendeurId;
  // Not what marks a cash receipt: isCashReceipt() looks at depositaire and ignores this id.
  record::Opt<std::int64_t> depositaireId;
  // Each of the three people is stored twice, as an id above and as a snapshot here, and nothing
  // in the struct keeps the pair in step.
  record::Ref<ClientEmbedded> client;
  record::Ref<UserAccountEmbedded> vendeur;
  record::Ref<UserAccountEmbedded> depositaire;
  record::Opt<double> montantTotal;
  // Separate from montantTotal and not derived from it. FinanceEntry::of copies both, along with
  // resteApayer and remise, and leaves absent values absent.
  record::Opt<double> montantTotalHt;
  record::Opt<double> resteApayer;
  record::Opt<double> montantMainOeuvre;
  record::Opt<double> montantMargeMateriel;
  record::Opt<double> montantRecu;
  record::Opt<double> montantRemis;
  record::Opt<double> remise;
  // A stored value that does not follow resteApayer: recording a payment means updating the
  // status, the remaining amount and payementHistorie together.
  record::Opt<FactureStatus> factureStatus;
  record::Opt<PayementType> payementType;
  record::RefList<DocumentLieeEmbedded> documentLiee;
  record::RefList<EquipementEmbedded> equipements;
  // Oldest first; a new payment is appended.
  record::RefList<PayementHistorieEmbedded> payementHistorie;
  record::Opt<DateTime> dateDeLivraison;
  record::Opt<DateTime> deleteAt;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;

  static constexpr std::string_view kClassName = "Facture";

  // True as soon as the snapshot is present, even if its members are all absent. A record with
  // depositaireId set but no depositaire counts as an invoice. FinanceEntry::of does not call
  // this, so a cash receipt also becomes an entry with entree true.
  bool isCashReceipt() const { return depositaire != nullptr; }

  static constexpr auto fields() {
    using record::field;
    // Follows the declaration order, which makes it easy to check that no member has been
    // forgotten.
    return record::FieldList{
        field("id", &Facture::id),
        field("apiObjetId", &Facture::apiObjetId),
        field("structureId", &Facture::structureId),
        field("reference", &Facture::reference),
        field("recetteDescription", &Facture::recetteDescription),
        field("tacheId", &Facture::tacheId),
        field("devisId", &Facture::devisId),
        field("clientId", &Facture::clientId),
        field("vendeurId", &Facture::vendeurId),
        field("depositaireId", &Facture::depositaireId),
        field("client", &Facture::client),
        field("vendeur", &Facture::vendeur),
        field("depositaire", &Facture::depositaire),
        field("montantTotal", &Facture::montantTotal),
        field("montantTotalHt", &Facture::montantTotalHt),
        field("resteApayer", &Facture::resteApayer),
        field("montantMainOeuvre", &Facture::montantMainOeuvre),
        field("montantMargeMateriel", &Facture::montantMargeMateriel),
        field("montantRecu", &Facture::montantRecu),
        field("montantRemis", &Facture::montantRemis),
        field("remise", &Facture::remise),
        field("factureStatus", &Facture::factureStatus),
        field("payementType", &Facture::payementType),
        field("documentLiee", &Facture::documentLiee),
        field("equipements", &Facture::equipements),
        field("payementHistorie", &Facture::payementHistorie),
        field("dateDeLivraison", &Facture::dateDeLivraison),
        field("deleteAt", &Facture::deleteAt),
        field("createAt", &Facture::createAt),
        field("updateAt", &Facture::updateAt),
    };
  }

  // id, tacheId, devisId, deleteAt and updateAt are always the receiver's.
  static constexpr auto copyFields() {
    // Twenty-five of the thirty members, sorted by name and not in the order of fields(). A new
    // member has to be added to fields() and, if copying may replace it, here as well. An id and
    // its snapshot, such as clientId and client, are separate entries.
    return std::tuple{&Facture::apiObjetId,
                      &Facture::client,
                      &Facture::clientId,
                      &Facture::createAt,
                      &Facture::dateDeLivraison,
                      &Facture::depositaire,
                      &Facture::depositaireId,
                      &Facture::documentLiee,
                      &Facture::equipements,
                      &Facture::factureStatus,
                      &Facture::montantMainOeuvre,
                      &Facture::montantMargeMateriel,
                      &Facture::montantRecu,
                      &Facture::montantRemis,
                      &Facture::montantTotal,
                      &Facture::montantTotalHt,
                      &Facture::payementHistorie,
                      &Facture::payementType,
                      &Facture::recetteDescription,
                      &Facture::reference,
                      &Facture::remise,
                      &Facture::resteApayer,
                      &Facture::structureId,
                      &Facture::vendeur,
                      &Facture::vendeurId};
  }
};

}  // namespace zelvora
