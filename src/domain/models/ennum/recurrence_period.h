/*
 * Defines how often something recurs, each period with a name and a label.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/record/enumeration.h"

namespace zelvora {

// After AUCUNE the periods run from longest to shortest, so a greater enumerator means a more
// frequent recurrence.
enum class RecurrencePeriod { AUCUNE, ANNUELLE, MENSUELLE, JOURNALIERE };

template <>
struct EnumTraits<RecurrencePeriod> {
  static constexpr std::string_view typeName = "RecurrencePeriod";
  static constexpr std::array<std::string_view, 4> names{"AUCUNE", "ANNUELLE", "MENSUELLE", "JOURNALIERE"};
  static constexpr std::array<std::string_view, 4> labels{"Aucune récurrence", "Récurrence annuelle", "Récurrence mensuelle", "Récurrence journalière"};
  static constexpr RecurrencePeriod defaultValue = RecurrencePeriod::AUCUNE;
};

}  // namespace zelvora
