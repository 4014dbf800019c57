#pragma once

#include "presentation/core/components/sale_card.h"

namespace zelvora {

// A product of the point of sale's catalogue (see SaleCard).
class ProductCard final : public SaleCard {
  Q_OBJECT

 public:
  ProductCard(ItemAt itemAt, Action onChange, Action onRemove, QObject* parent = nullptr)
      : SaleCard(true, std::move(itemAt), std::move(onChange), std::move(onRemove), parent) {}
};

}  // namespace zelvora
