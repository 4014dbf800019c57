/*
 * Defines the three states of an expense request, each with a name and a label.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/record/enumeration.h"

namespace zelvora {

enum class DemandeDepenseState { EN_ATTENTTE, VALIDE, REGETE };

template <>
struct EnumTraits<DemandeDepenseState> {
  static constexpr std::string_view typeName = "DemandeDepenseState";
  // Match the enumerators letter for letter, EN_ATTENTTE and REGETE included; the labels are
  // spelled separately.
  static constexpr std::array<std::string_view, 3> names{"EN_ATTENTTE", "VALIDE", "REGETE"};
  static constexpr std::array<std::string_view, 3> labels{"Depense en attente", "Depense aprouve", "Depense non aprouve"};
  static constexpr DemandeDepenseState defaultValue = DemandeDepenseState::EN_ATTENTTE;
};

}  // namespace zelvora
