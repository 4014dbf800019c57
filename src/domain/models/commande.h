/*
 * Holds an order as one record that names each party twice, by id and by an embedded copy, and
 * carries its item lines inside it, so the parties and goods can be read from the order itself.
 * fields() gives generic record code the key of each member, and copyFields() limits what a copy
 * may replace.
 */
#pragma once

#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"
#include "domain/models/embedded/equipement_embedded.h"
#include "domain/models/embedded/fourniseur_embedded.h"
#include "domain/models/embedded/user_account_embedded.h"
#include "domain/models/ennum/commande_status.h"

namespace zelvora {

// An order of goods placed with a supplier. In its item lines `qteInitial`
// is the quantity ordered and `prix` the purchase price.
struct Commande {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::int64_t> structureId;
  record::Opt<std::int64_t> userAccountId;
  record::Opt<std::int64_t> fourniseurAccountId;
  record::Ref<UserAccountEmbedded> userAccount;
  record::Ref<FourniseurEmbedded> fourniseurAccount;
  record::Opt<CommandeStatus> commandeStatus;
  // Nothing in this struct derives the total from the item lines, so code that changes a line has
  // to set it as well.
  record::Opt<double> montantTotal;
  record::RefList<EquipementEmbedded> equipements;
  record::Opt<DateTime> deleteAt;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;

  static constexpr std::string_view kClassName = "Commande";

  // Only the status carries kRequired, so its key must be present in the JSON an order is read
  // from.
  static constexpr auto fields() {
    using namespace record;
    return record::FieldList{
        field("id", &Commande::id),
        field("apiObjetId", &Commande::apiObjetId),
        field("structureId", &Commande::structureId),
        field("userAccountId", &Commande::userAccountId),
        field("fourniseurAccountId", &Commande::fourniseurAccountId),
        field("userAccount", &Commande::userAccount),
        field("fourniseurAccount", &Commande::fourniseurAccount),
        field("commandeStatus", &Commande::commandeStatus, kRequired),
        field("montantTotal", &Commande::montantTotal),
        field("equipements", &Commande::equipements),
        field("deleteAt", &Commande::deleteAt),
        field("createAt", &Commande::createAt),
        field("updateAt", &Commande::updateAt),
    };
  }

  // Neither the status nor the items change through a copy.
  static constexpr auto copyFields() {
    // The supplier's id and embedded copy are listed together because replacing just one would
    // leave the order naming two suppliers.
    return std::tuple{&Commande::fourniseurAccount, &Commande::fourniseurAccountId,
                      &Commande::montantTotal};
  }
};

}  // namespace zelvora
