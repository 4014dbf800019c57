/*
 * Defines the four states of a task, each with a name and a label.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/record/enumeration.h"

namespace zelvora {

enum class TacheStatus { EN_COURS, TERMINE, A_VENIR, ABANDONNE };

template <>
struct EnumTraits<TacheStatus> {
  static constexpr std::string_view typeName = "TacheStatus";
  static constexpr std::array<std::string_view, 4> names{"EN_COURS", "TERMINE", "A_VENIR", "ABANDONNE"};
  static constexpr std::array<std::string_view, 4> labels{"Tache en cours", "Tache termine", "Tache a venir", "Tache abandonne"};
  // The third enumerator, not the first: a zero-initialised TacheStatus would be EN_COURS, a task
  // already under way.
  static constexpr TacheStatus defaultValue = TacheStatus::A_VENIR;
};

}  // namespace zelvora
