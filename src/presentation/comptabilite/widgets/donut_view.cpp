/*
 * Gets the charts module's interface through the loader and asks it for a new ring.
 */
#include "presentation/comptabilite/widgets/donut_view.h"

#include "core/module_loader.h"

ZELVORA_MODULE_DECLARE(charts)

namespace zelvora {

std::unique_ptr<DonutView> makeDonutView(QWidget* parent) {
  return moduleInterface<ChartsModule>("charts", &zelvora_module_charts).makeDonut(parent);
}

}  // namespace zelvora
