/*
 * Defines three kinds of client, with names and labels in the order of the enumerators.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/record/enumeration.h"

namespace zelvora {

enum class ClientType { REVENDEUR, PARTICULIER, ENTREPRISE };

template <>
struct EnumTraits<ClientType> {
  static constexpr std::string_view typeName = "ClientType";
  static constexpr std::array<std::string_view, 3> names{"REVENDEUR", "PARTICULIER", "ENTREPRISE"};
  static constexpr std::array<std::string_view, 3> labels{"Revendeur", "Particulier", "Entreprise"};
  // Sits at position 1, so a zero-initialised ClientType is REVENDEUR and not this default.
  static constexpr ClientType defaultValue = ClientType::PARTICULIER;
};

}  // namespace zelvora
