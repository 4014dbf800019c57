#pragma once

#include <memory>
#include <vector>

#include "presentation/comptabilite/widgets/chart.h"

class QWidget;

namespace zelvora {

// The ring of the stock donut (Qt Charts, in the charts module loaded the first time a chart
// is shown).
class DonutView {
 public:
  virtual ~DonutView() = default;
  // The view, a child of the parent it was made with (deleted with it).
  virtual QWidget* widget() = 0;
  virtual void setSections(const std::vector<ChartSection>& sections) = 0;
};

class ChartsModule {
 public:
  virtual ~ChartsModule() = default;
  virtual std::unique_ptr<DonutView> makeDonut(QWidget* parent) const = 0;
};

// A ring made by the charts module; throws ModuleUnavailable when it cannot be loaded.
std::unique_ptr<DonutView> makeDonutView(QWidget* parent);

}  // namespace zelvora
