/*
 * Defines three means of payment, each with a name and a label.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/record/enumeration.h"

namespace zelvora {

enum class PayementType { ESPECE, MOBILE, BON_DE_PAIEMENT };

template <>
struct EnumTraits<PayementType> {
  static constexpr std::string_view typeName = "PayementType";
  // An array size larger than its list would still compile and leave empty names at the end.
  static constexpr std::array<std::string_view, 3> names{"ESPECE", "MOBILE", "BON_DE_PAIEMENT"};
  static constexpr std::array<std::string_view, 3> labels{"Payement en espece", "Payement mobile", "Bon de payement"};
  static constexpr PayementType defaultValue = PayementType::ESPECE;
};

}  // namespace zelvora
