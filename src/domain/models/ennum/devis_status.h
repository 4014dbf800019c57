/*
 * Defines the three states of a quote, each with a name and a label.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/record/enumeration.h"

namespace zelvora {

enum class DevisStatus { SIGNE, NON_SIGNE, REJETE };

template <>
struct EnumTraits<DevisStatus> {
  static constexpr std::string_view typeName = "DevisStatus";
  static constexpr std::array<std::string_view, 3> names{"SIGNE", "NON_SIGNE", "REJETE"};
  static constexpr std::array<std::string_view, 3> labels{"Devis signe", "Devis non signe", "Devis rejette"};
  // NON_SIGNE has to be named here because DevisStatus{} would be SIGNE, a signed quote.
  static constexpr DevisStatus defaultValue = DevisStatus::NON_SIGNE;
};

}  // namespace zelvora
