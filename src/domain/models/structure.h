/*
 * Models a business and its embedded snapshot with one template, so that both have the same
 * members and the same text keys. The Embedded parameter changes just the class name and the list
 * of members that a copy may replace. The two instances are still distinct types with no
 * conversion between them here, so code that turns one into the other must do it explicitly. An
 * edit to the member list or to fields() changes both at once.
 */
#pragma once

#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"
#include "domain/models/category.h"
#include "domain/models/embedded/model_mesure_embedded.h"

namespace zelvora {

// A business of the account (Embedded = false) and the snapshot of it that a
// catalogue entry keeps (Embedded = true): twins with one description.
// A null element of a category list makes the whole structure unreadable.
template <bool Embedded>
struct StructureT {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::string> email;
  record::Opt<std::string> name;
  record::Opt<std::string> slogan;
  record::Opt<std::string> urlMediaLogo;
  // Rates in percent: price::ratesOf() reads margeProduit, tva and remise by these names, and the
  // price rules count an empty one as 0. SaleRates uses the same three names so that the same
  // template accepts it; renaming one here breaks that call.
  record::Opt<double> margeProduit;
  record::Opt<double> tva;
  record::Opt<double> remise;
  record::Opt<std::int64_t> collaborateurCount;
  record::Opt<std::int64_t> alertStock;
  record::Opt<std::int64_t> abonnementId;
  record::Opt<std::string> factureBottomText;
  record::Opt<std::string> modelFacture;
  record::Opt<std::string> signatureDeLaDirectionPath;
  record::Opt<std::string> structureNUI;
  record::Opt<std::string> structureNC;
  record::Opt<std::string> boitePostal;
  record::Opt<std::string> societeType;
  record::RefList<ModelMesureEmbedded> modelMesures;
  record::RefList<ModelCategoryEmbedded> categoryProduits;
  record::RefList<ModelCategoryEmbedded> categoryServices;
  record::RefList<ModelCategoryEmbedded> itemsUnites;
  record::Opt<std::string> currencyName;
  record::Opt<std::string> currencyCode;
  record::Opt<std::string> currencyFlag;
  record::Opt<std::string> adresse;
  record::Opt<double> latitude;
  record::Opt<double> longitude;
  record::Opt<DateTime> deleteAt;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;

  // The name differs between the twins although their fields do not, so code that goes by the name
  // can tell a snapshot from the business itself.
  static constexpr std::string_view kClassName = Embedded ? "StructureEmbedded" : "Structure";

  static constexpr auto fields() {
    using namespace record;
    // StructureT without arguments means the current instance, so a single table serves both
    // twins. The three lists of ModelCategoryEmbedded carry kNoNullElements, itemsUnites included;
    // modelMesures does not, so the rule on null elements does not extend to it.
    return record::FieldList{
        field("id", &StructureT::id),
        field("apiObjetId", &StructureT::apiObjetId),
        field("email", &StructureT::email),
        field("name", &StructureT::name),
        field("slogan", &StructureT::slogan),
        field("urlMediaLogo", &StructureT::urlMediaLogo),
        field("margeProduit", &StructureT::margeProduit),
        field("tva", &StructureT::tva),
        field("remise", &StructureT::remise),
        field("collaborateurCount", &StructureT::collaborateurCount),
        field("alertStock", &StructureT::alertStock),
        field("abonnementId", &StructureT::abonnementId),
        field("factureBottomText", &StructureT::factureBottomText),
        field("modelFacture", &StructureT::modelFacture),
        field("signatureDeLaDirectionPath", &StructureT::signatureDeLaDirectionPath),
        field("structureNUI", &StructureT::structureNUI),
        field("structureNC", &StructureT::structureNC),
        field("boitePostal", &StructureT::boitePostal),
        field("societeType", &StructureT::societeType),
        field("modelMesures", &StructureT::modelMesures),
        field("categoryProduits", &StructureT::categoryProduits, kNoNullElements),
        field("categoryServices", &StructureT::categoryServices, kNoNullElements),
        field("itemsUnites", &StructureT::itemsUnites, kNoNullElements),
        field("currencyName", &StructureT::currencyName),
        field("currencyCode", &StructureT::currencyCode),
        field("currencyFlag", &StructureT::currencyFlag),
        field("adresse", &StructureT::adresse),
        field("latitude", &StructureT::latitude),
        field("longitude", &StructureT::longitude),
        field("deleteAt", &StructureT::deleteAt),
        field("createAt", &StructureT::createAt),
        field("updateAt", &StructureT::updateAt),
    };
  }

  static constexpr auto copyFields() {
    // The branches return tuples of different types, which a function with a deduced return type
    // allows only because if constexpr drops the branch not taken. A plain if would not compile.
    // The snapshot's tuple is empty: it offers no member to replace.
    if constexpr (Embedded) {
      return std::tuple{};
    } else {
      return std::tuple{&StructureT::apiObjetId, &StructureT::abonnementId};
    }
  }
};

using Structure = StructureT<false>;
using StructureEmbedded = StructureT<true>;

}  // namespace zelvora
