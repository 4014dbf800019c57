/*
 * Defines the three kinds of article, each with a name and a label.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/record/enumeration.h"

namespace zelvora {

enum class EquipementType { PRODUIT, SERVICE, SERVICE_DIRECT };

template <>
struct EnumTraits<EquipementType> {
  static constexpr std::string_view typeName = "EquipementType";
  static constexpr std::array<std::string_view, 3> names{"PRODUIT", "SERVICE", "SERVICE_DIRECT"};
  // SERVICE_DIRECT, the one-off service, reads "Service ephemere", so the label does not follow
  // the name.
  static constexpr std::array<std::string_view, 3> labels{"Produit", "Service", "Service ephemere"};
  static constexpr EquipementType defaultValue = EquipementType::PRODUIT;
};

}  // namespace zelvora
