/*
 * Holds the process-wide dialog slot, created empty on first use.
 */
#include "presentation/core/components/supplier_order_hook.h"

namespace zelvora {

SupplierOrderDialog& supplierOrderDialog() {
  static SupplierOrderDialog dialog;
  return dialog;
}

}  // namespace zelvora
