/*
 * Defines six kinds of expense, each with a name and a label, OTHER being the catch-all.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/record/enumeration.h"

namespace zelvora {

enum class DepenseType { LOYER, FACTURE, ACHAT_MATERIEL, SALAIRE, DEPLACEMENT, OTHER };

template <>
struct EnumTraits<DepenseType> {
  static constexpr std::string_view typeName = "DepenseType";
  static constexpr std::array<std::string_view, 6> names{"LOYER", "FACTURE", "ACHAT_MATERIEL", "SALAIRE", "DEPLACEMENT", "OTHER"};
  // Same order as names: a new kind needs its entry at the same position in both arrays.
  static constexpr std::array<std::string_view, 6> labels{"Loye", "Facture", "Acha de materiel", "Salaires", "Deplacement", "Autre depense"};
  static constexpr DepenseType defaultValue = DepenseType::LOYER;
};

}  // namespace zelvora
