#pragma once

#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"

namespace zelvora {

// One named measured value of a client (Embedded = false) and the copy that
// quotes and tasks keep (Embedded = true). The copies come only from JSON and
// the database: neither twin has a map form or a copy operation.
template <bool Embedded>
struct MesureT {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::int64_t> structureId;
  record::Opt<std::string> titre;
  record::Opt<double> valeur;
  record::Opt<DateTime> deleteAt;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;

  static constexpr std::string_view kClassName = Embedded ? "MesureEmbedded" : "Mesure";

  static constexpr auto fields() {
    using record::field;
    return record::FieldList{
        field("id", &MesureT::id),
        field("apiObjetId", &MesureT::apiObjetId),
        field("structureId", &MesureT::structureId),
        field("titre", &MesureT::titre),
        field("valeur", &MesureT::valeur),
        field("deleteAt", &MesureT::deleteAt),
        field("createAt", &MesureT::createAt),
        field("updateAt", &MesureT::updateAt),
    };
  }
};

using Mesure = MesureT<false>;
using MesureEmbedded = MesureT<true>;

}  // namespace zelvora
