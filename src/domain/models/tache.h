#pragma once

#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/record/record_ops.h"
#include "domain/models/embedded/catalogue_embedded.h"
#include "domain/models/embedded/client_embedded.h"
#include "domain/models/embedded/document_liee_embedded.h"
#include "domain/models/embedded/equipement_embedded.h"
#include "domain/models/embedded/mesure_embedded.h"
#include "domain/models/embedded/user_account_embedded.h"
#include "domain/models/ennum/client_age.h"
#include "domain/models/ennum/client_sexe.h"
#include "domain/models/ennum/tache_status.h"

namespace zelvora {

// A task of a structure's planning, assigned to one collaborator, with the
// client's measurements, the catalogue model it follows, its item lines and
// pictures. The copies it holds are snapshots taken when it is edited.
struct Tache {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::int64_t> structureId;
  record::Opt<std::int64_t> clientId;
  record::Opt<std::int64_t> employeAccountId;
  record::Opt<std::int64_t> createAccountId;
  record::Opt<std::string> label;
  record::Opt<std::string> reference;
  record::Opt<std::string> description;
  record::Opt<bool> isAllDay;
  record::TextList noteClient;
  record::Ref<ClientEmbedded> client;
  record::Opt<TacheStatus> tacheStatus;
  record::Ref<UserAccountEmbedded> employeAccount;
  // Titled links to pictures of the client's own articles.
  record::RefList<DocumentLieeEmbedded> urlsImagesEquipementClient;
  record::TextList urlsImagesProduitFini;
  record::Ref<CatalogueEmbedded> catalogue;
  record::RefList<EquipementEmbedded> equipements;
  record::RefList<MesureEmbedded> mesures;
  record::Opt<ClientAge> clientAge;
  record::Opt<ClientSexe> clientSexe;
  record::Opt<DateTime> startAt;
  record::Opt<DateTime> endAt;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;
  record::Opt<DateTime> deleteAt;

  static constexpr std::string_view kClassName = "Tache";

  static constexpr auto fields() {
    using record::field;
    return record::FieldList{
        field("id", &Tache::id),
        field("apiObjetId", &Tache::apiObjetId),
        field("structureId", &Tache::structureId),
        field("clientId", &Tache::clientId),
        field("employeAccountId", &Tache::employeAccountId),
        field("createAccountId", &Tache::createAccountId),
        field("label", &Tache::label),
        field("reference", &Tache::reference),
        field("description", &Tache::description),
        field("isAllDay", &Tache::isAllDay),
        field("noteClient", &Tache::noteClient),
        field("client", &Tache::client),
        field("tacheStatus", &Tache::tacheStatus),
        field("employeAccount", &Tache::employeAccount),
        field("urlsImagesEquipementClient", &Tache::urlsImagesEquipementClient),
        field("urlsImagesProduitFini", &Tache::urlsImagesProduitFini),
        field("catalogue", &Tache::catalogue),
        field("equipements", &Tache::equipements),
        field("mesures", &Tache::mesures),
        field("clientAge", &Tache::clientAge),
        field("clientSexe", &Tache::clientSexe),
        field("startAt", &Tache::startAt),
        field("endAt", &Tache::endAt),
        field("createAt", &Tache::createAt),
        field("updateAt", &Tache::updateAt),
        field("deleteAt", &Tache::deleteAt),
    };
  }
  // No copyFields(): a task is copied by copyWith() below only.
};

// Copy of a task as the planning saves it: a given structureId, reference or
// createAt replaces the source's (an empty one keeps it), the status is always
// A_VENIR, and the lists and copies stay shared.
inline Tache copyWith(const Tache& source, record::Opt<std::int64_t> structureId = std::nullopt,
                      record::Opt<std::string> reference = std::nullopt,
                      record::Opt<DateTime> createAt = std::nullopt) {
  Tache copy = record::copyWith(source);
  if (structureId) copy.structureId = structureId;
  if (reference) copy.reference = std::move(reference);
  if (createAt) copy.createAt = createAt;
  copy.tacheStatus = TacheStatus::A_VENIR;
  return copy;
}

}  // namespace zelvora
