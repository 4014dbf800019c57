#pragma once

#include <QColor>
#include <QWidget>
#include <memory>
#include <vector>

class QLabel;

namespace zelvora {

class DonutView;

// One section of the pie: its value and its colour.
struct ChartSection {
  double value = 0;
  QColor color;
};

// The stock donut: 200 high, one section per value starting at the top, a
// hole in the centre that shows a count above "Produits". The ring comes from
// the charts module; without it only the count shows.
class Chart : public QWidget {
  Q_OBJECT

 public:
  explicit Chart(QWidget* parent = nullptr);
  ~Chart() override;

  void setData(const std::vector<ChartSection>& sections, int count);
  const std::vector<ChartSection>& sections() const { return sections_; }
  QLabel* countLabel() const { return count_; }

 private:
  std::unique_ptr<DonutView> view_;
  QLabel* count_ = nullptr;
  std::vector<ChartSection> sections_;
};

}  // namespace zelvora
