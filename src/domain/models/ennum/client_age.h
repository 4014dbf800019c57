/*
 * Defines four age groups of clients, each with a name and a label.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/record/enumeration.h"

namespace zelvora {

// Not sorted by age: ADULTE comes before ADOLESCENT, so comparing enumerators does not compare
// ages.
enum class ClientAge { ENFANT, BEBE, ADULTE, ADOLESCENT };

template <>
struct EnumTraits<ClientAge> {
  static constexpr std::string_view typeName = "ClientAge";
  static constexpr std::array<std::string_view, 4> names{"ENFANT", "BEBE", "ADULTE", "ADOLESCENT"};
  static constexpr std::array<std::string_view, 4> labels{"Enfant", "Bebe", "Adulte", "Adolescent"};
  static constexpr ClientAge defaultValue = ClientAge::ENFANT;
};

}  // namespace zelvora
