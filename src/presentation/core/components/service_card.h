#pragma once

#include "presentation/core/components/sale_card.h"

namespace zelvora {

// A service of the point of sale's catalogue: no stock, no reference, no
// upper limit (see SaleCard).
class ServiceCard final : public SaleCard {
  Q_OBJECT

 public:
  ServiceCard(ItemAt itemAt, Action onChange, Action onRemove, QObject* parent = nullptr)
      : SaleCard(false, std::move(itemAt), std::move(onChange), std::move(onRemove), parent) {}
};

}  // namespace zelvora
