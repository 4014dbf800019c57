/*
 * Builds two distinct types, Equipement and EquipementEmbedded, from one template, so an article
 * and the line kept of it cannot drift apart in members or keys. The flag changes two things: the
 * class name and the list returned by copyFields(). Stock counts, prices, promotion data and the
 * supplier snapshot are therefore present in both, and being optional they can be left absent
 * where they do not apply.
 */
#pragma once

#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"
#include "domain/models/ennum/equipement_type.h"
#include "domain/models/ennum/service_range_type.h"
#include "domain/models/fourniseur.h"

namespace zelvora {

// An article of a structure's range: a product, a service or a one-off service
// line (Embedded = false), and the item line that invoices, quotes, orders and
// tasks keep of it (Embedded = true): twins with one description.
template <bool Embedded>
struct EquipementT {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::string> codeNPIU;
  record::Opt<std::string> codeBar;
  record::Opt<std::int64_t> structureId;
  record::Opt<std::int64_t> fourniseurId;
  record::Opt<std::int64_t> categoryId;
  // Uses the embedded supplier type and is separate from fourniseurId; changing one leaves the
  // other as it was.
  record::Ref<FourniseurEmbedded> fourniseurUserAccount;
  record::Opt<std::string> name;
  record::Opt<std::int64_t> qteSelectionne;
  record::Opt<std::int64_t> qteInitial;
  record::Opt<std::int64_t> qteRestante;
  record::Opt<std::int64_t> qteAlertStock;
  record::Opt<std::int64_t> nbreVente;
  record::Opt<std::int64_t> nbreArticleVendu;
  record::Opt<std::string> description;
  record::Opt<std::string> category;
  // Text stored on the record, not computed from serviceRangeType. Inside this struct the name
  // hides the free function unite(ServiceRangeType), which needs the zelvora:: prefix here.
  record::Opt<std::string> unite;
  record::Opt<double> prix;
  record::Opt<double> margeProduit;
  record::Opt<bool> availableOnWeb;
  // The promotion price and its two dates are independent optionals. Nothing here compares the
  // dates or applies the price to prix.
  record::Opt<double> prixPromotion;
  record::Opt<DateTime> debutPromotion;
  record::Opt<DateTime> finPromotion;
  record::Opt<std::string> urlMedia;
  record::Opt<EquipementType> equipementType;
  // Selects the billing unit; for example heures() turns MAIN_OEUVRE_PAR_SEMAINE, at position 3,
  // into 168 hours, which is 7 times 24.
  record::Opt<ServiceRangeType> serviceRangeType;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;
  record::Opt<DateTime> deleteAt;

  static constexpr std::string_view kClassName = Embedded ? "EquipementEmbedded" : "Equipement";

  static constexpr auto fields() {
    using record::field;
    return record::FieldList{
        field("id", &EquipementT::id),
        field("apiObjetId", &EquipementT::apiObjetId),
        field("codeNPIU", &EquipementT::codeNPIU),
        field("codeBar", &EquipementT::codeBar),
        field("structureId", &EquipementT::structureId),
        field("fourniseurId", &EquipementT::fourniseurId),
        field("categoryId", &EquipementT::categoryId),
        field("fourniseurUserAccount", &EquipementT::fourniseurUserAccount),
        field("name", &EquipementT::name),
        field("qteSelectionne", &EquipementT::qteSelectionne),
        field("qteInitial", &EquipementT::qteInitial),
        field("qteRestante", &EquipementT::qteRestante),
        field("qteAlertStock", &EquipementT::qteAlertStock),
        field("nbreVente", &EquipementT::nbreVente),
        field("nbreArticleVendu", &EquipementT::nbreArticleVendu),
        field("description", &EquipementT::description),
        field("category", &EquipementT::category),
        field("unite", &EquipementT::unite),
        field("prix", &EquipementT::prix),
        field("margeProduit", &EquipementT::margeProduit),
        field("availableOnWeb", &EquipementT::availableOnWeb),
        field("prixPromotion", &EquipementT::prixPromotion),
        field("debutPromotion", &EquipementT::debutPromotion),
        field("finPromotion", &EquipementT::finPromotion),
        field("urlMedia", &EquipementT::urlMedia),
        field("equipementType", &EquipementT::equipementType),
        field("serviceRangeType", &EquipementT::serviceRangeType),
        field("createAt", &EquipementT::createAt),
        field("updateAt", &EquipementT::updateAt),
        field("deleteAt", &EquipementT::deleteAt),
    };
  }

  static constexpr auto copyFields() {
    // Must stay if constexpr: the branches return different tuple types, and an auto return type
    // accepts just one.
    if constexpr (Embedded) {
      return std::tuple{};
    } else {
      // Five of the thirty members, name and prix not among them.
      return std::tuple{&EquipementT::createAt, &EquipementT::equipementType,
                        &EquipementT::margeProduit, &EquipementT::qteAlertStock,
                        &EquipementT::structureId};
    }
  }
};

using Equipement = EquipementT<false>;
using EquipementEmbedded = EquipementT<true>;

}  // namespace zelvora
