/*
 * Defines three values for a client's sex, with names and labels in enumerator order.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/record/enumeration.h"

namespace zelvora {

enum class ClientSexe { HOMME, FEMME, MIXTE };

template <>
struct EnumTraits<ClientSexe> {
  static constexpr std::string_view typeName = "ClientSexe";
  static constexpr std::array<std::string_view, 3> names{"HOMME", "FEMME", "MIXTE"};
  static constexpr std::array<std::string_view, 3> labels{"Homme", "Femme", "Mixte"};
  // Differs from a value-initialised ClientSexe{}, which is HOMME at position 0.
  static constexpr ClientSexe defaultValue = ClientSexe::MIXTE;
};

}  // namespace zelvora
