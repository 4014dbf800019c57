/*
 * Defines the three payment states of an invoice with their names and labels, and picks a display
 * colour for each through color().
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/record/enumeration.h"

namespace zelvora {

enum class FactureStatus { PAYE, NON_PAYE, AVANCES };

template <>
struct EnumTraits<FactureStatus> {
  static constexpr std::string_view typeName = "FactureStatus";
  static constexpr std::array<std::string_view, 3> names{"PAYE", "NON_PAYE", "AVANCES"};
  static constexpr std::array<std::string_view, 3> labels{"Facture payée", "Facture non payée", "Facture avancée"};
  static constexpr FactureStatus defaultValue = FactureStatus::NON_PAYE;
};

// Colour in which a status is shown, 32-bit ARGB.
constexpr std::uint32_t color(FactureStatus value) {
  // One entry per enumerator, in order: NON_PAYE is at 1 and gives 0xFFFF4C00, which is alpha FF,
  // red FF, green 4C, blue 00.
  constexpr std::array<std::uint32_t, 3> kColors{0xFF118C00u, 0xFFFF4C00u, 0xFFFEC91Du};
  return kColors[static_cast<std::size_t>(value)];
}

}  // namespace zelvora
