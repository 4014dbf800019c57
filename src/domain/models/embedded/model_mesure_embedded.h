/*
 * Describes one measure model: its title, help text and picture, the range of values and the sex
 * it applies to. The values sit in optional members, and fields() pairs each of them with its key
 * through a member pointer, in declaration order.
 */
#pragma once

#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"
#include "domain/models/ennum/client_sexe.h"

namespace zelvora {

// One measurement a workshop takes on its clients, kept in a structure's
// list of measure models; it exists only inside its structure.
struct ModelMesureEmbedded {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::int64_t> structureId;
  record::Opt<std::string> titre;
  record::Opt<std::string> description;
  record::Opt<std::string> urlImage;
  // The two bounds are independent and either may be absent. Nothing here checks that valeurMin is
  // at most valeurMax.
  record::Opt<double> valeurMin;
  record::Opt<double> valeurMax;
  record::Opt<ClientSexe> clientSexe;
  record::Opt<DateTime> deleteAt;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;

  static constexpr std::string_view kClassName = "ModelMesureEmbedded";

  static constexpr auto fields() {
    using record::field;
    // Each key equals its member's name, so renaming a member means deciding whether the key
    // changes too.
    return record::FieldList{
        field("id", &ModelMesureEmbedded::id),
        field("apiObjetId", &ModelMesureEmbedded::apiObjetId),
        field("structureId", &ModelMesureEmbedded::structureId),
        field("titre", &ModelMesureEmbedded::titre),
        field("description", &ModelMesureEmbedded::description),
        field("urlImage", &ModelMesureEmbedded::urlImage),
        field("valeurMin", &ModelMesureEmbedded::valeurMin),
        field("valeurMax", &ModelMesureEmbedded::valeurMax),
        field("clientSexe", &ModelMesureEmbedded::clientSexe),
        field("deleteAt", &ModelMesureEmbedded::deleteAt),
        field("createAt", &ModelMesureEmbedded::createAt),
        field("updateAt", &ModelMesureEmbedded::updateAt),
    };
  }
};

}  // namespace zelvora
