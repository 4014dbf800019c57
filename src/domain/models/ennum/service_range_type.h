#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/record/enumeration.h"

namespace zelvora {

enum class ServiceRangeType { MAIN_OEUVRE_GLOBALE, MAIN_OEUVRE_PAR_HEURE, MAIN_OEUVRE_PAR_JOUR, MAIN_OEUVRE_PAR_SEMAINE, MAIN_OEUVRE_PAR_MOIS };

template <>
struct EnumTraits<ServiceRangeType> {
  static constexpr std::string_view typeName = "ServiceRangeType";
  static constexpr std::array<std::string_view, 5> names{"MAIN_OEUVRE_GLOBALE", "MAIN_OEUVRE_PAR_HEURE", "MAIN_OEUVRE_PAR_JOUR", "MAIN_OEUVRE_PAR_SEMAINE", "MAIN_OEUVRE_PAR_MOIS"};
  static constexpr std::array<std::string_view, 5> labels{"Facturé globalement", "Facturé par heure", "Facturé par jour", "Facturé par semaine", "Facturé par mois"};
  static constexpr ServiceRangeType defaultValue = ServiceRangeType::MAIN_OEUVRE_GLOBALE;
};

// The word for one billing unit of the service.
constexpr std::string_view unite(ServiceRangeType value) {
  constexpr std::array<std::string_view, 5> kUnites{"unité", "heure", "jour", "semain", "mois"};
  return kUnites[static_cast<std::size_t>(value)];
}

// Length of one billing unit in hours (0 for a price covering the whole job).
constexpr int heures(ServiceRangeType value) {
  constexpr std::array<int, 5> kHeures{0, 1, 24, 168, 720};
  return kHeures[static_cast<std::size_t>(value)];
}

}  // namespace zelvora
