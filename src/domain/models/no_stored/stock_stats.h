#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/equipement.h"

namespace zelvora {

// One stock class of the dashboard's stock analysis; never stored.
struct StockStatsInfo {
  std::string title;
  // The number of products, then " Equipements/Produits".
  std::string countLabel;
  // The class's share of all products, a whole number from 0 to 100.
  double percentage = 0;
  // ARGB.
  std::uint32_t color = 0;
  // The icon's asset path.
  std::string icon;
  // The class's products; none for the normal class.
  std::optional<std::vector<Equipement>> items;
};

}  // namespace zelvora
