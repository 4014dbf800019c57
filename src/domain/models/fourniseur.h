/*
 * Builds the supplier record and its snapshot from one template, as two distinct types with the
 * same members and keys. They differ in class name and in copyFields(), which is empty for the
 * snapshot. EquipementT holds the snapshot type, so this header must not include equipement.h in
 * turn.
 */
#pragma once

#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"

namespace zelvora {

// A supplier of a structure (Embedded = false) and its snapshot held by
// purchase orders and products (Embedded = true): twins with one description.
template <bool Embedded>
struct FourniseurT {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::string> phone;
  record::Opt<std::int64_t> structureId;
  record::Opt<std::string> nom;
  record::Opt<std::string> adresse;
  record::Opt<std::string> profileImage;
  record::Opt<DateTime> deleteAt;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;

  static constexpr std::string_view kClassName = Embedded ? "FourniseurEmbedded" : "Fourniseur";

  static constexpr auto fields() {
    using record::field;
    return record::FieldList{
        field("id", &FourniseurT::id),
        field("apiObjetId", &FourniseurT::apiObjetId),
        field("phone", &FourniseurT::phone),
        field("structureId", &FourniseurT::structureId),
        field("nom", &FourniseurT::nom),
        field("adresse", &FourniseurT::adresse),
        field("profileImage", &FourniseurT::profileImage),
        field("deleteAt", &FourniseurT::deleteAt),
        field("createAt", &FourniseurT::createAt),
        field("updateAt", &FourniseurT::updateAt),
    };
  }

  static constexpr auto copyFields() {
    // Resolved at compile time for each twin, which lets one function return an empty tuple for
    // one and a pair of member pointers for the other.
    if constexpr (Embedded) {
      return std::tuple{};
    } else {
      // Lists structureId and createAt alone; contact details such as phone and adresse are left
      // out.
      return std::tuple{&FourniseurT::structureId, &FourniseurT::createAt};
    }
  }
};

using Fourniseur = FourniseurT<false>;
using FourniseurEmbedded = FourniseurT<true>;

}  // namespace zelvora
