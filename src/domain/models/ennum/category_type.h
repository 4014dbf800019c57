/*
 * Defines the three category types with their names and labels, which are identical here, and maps
 * each type to a number through code().
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/record/enumeration.h"

namespace zelvora {

enum class CategoryType { PRODUIT, SERVICE, UNITE };

template <>
struct EnumTraits<CategoryType> {
  static constexpr std::string_view typeName = "CategoryType";
  static constexpr std::array<std::string_view, 3> names{"PRODUIT", "SERVICE", "UNITE"};
  static constexpr std::array<std::string_view, 3> labels{"PRODUIT", "SERVICE", "UNITE"};
  static constexpr CategoryType defaultValue = CategoryType::PRODUIT;
};

constexpr int code(CategoryType value) {
  // Indexed by enumerator position, so the order must match: UNITE is at 2 and gives 12.
  constexpr std::array<int, 3> kCodes{1, 6, 12};
  return kCodes[static_cast<std::size_t>(value)];
}

}  // namespace zelvora
