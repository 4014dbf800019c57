#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "domain/models/equipement.h"
#include "domain/models/fourniseur.h"

namespace zelvora {

// The supplier order dialog: a supplier, its products and the widget it
// opens over. The purchase-order pages set it; until then "Commander" loads
// the products and opens nothing.
using SupplierOrderDialog =
    std::function<void(const Fourniseur&, std::vector<Equipement>, QWidget* context)>;

// The process-wide slot of the dialog.
SupplierOrderDialog& supplierOrderDialog();

}  // namespace zelvora
