/*
 * Defines the three states of an order, each with a name and a label.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/record/enumeration.h"

namespace zelvora {

enum class CommandeStatus { EN_COURS, LIVRE, ANNULER };

template <>
struct EnumTraits<CommandeStatus> {
  static constexpr std::string_view typeName = "CommandeStatus";
  static constexpr std::array<std::string_view, 3> names{"EN_COURS", "LIVRE", "ANNULER"};
  // The wording departs from the names: LIVRE reads "Commande recu", so a label cannot be derived
  // from its name.
  static constexpr std::array<std::string_view, 3> labels{"Commande en cours", "Commande recu", "Commande annule"};
  static constexpr CommandeStatus defaultValue = CommandeStatus::EN_COURS;
};

}  // namespace zelvora
