/*
 * Defines four user roles, each with a name and a label.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/record/enumeration.h"

namespace zelvora {

enum class UserRole { MANAGER, EMPLOYER, COMPTABLE, GERANT };

template <>
struct EnumTraits<UserRole> {
  static constexpr std::string_view typeName = "UserRole";
  static constexpr std::array<std::string_view, 4> names{"MANAGER", "EMPLOYER", "COMPTABLE", "GERANT"};
  // EMPLOYER is shown as "Vendeur", so searching the code for the displayed word will not lead to
  // the enumerator.
  static constexpr std::array<std::string_view, 4> labels{"Manager", "Vendeur", "Comptable", "Gerant(e)"};
  static constexpr UserRole defaultValue = UserRole::EMPLOYER;
};

}  // namespace zelvora
