#pragma once

#include <QWidget>
#include <vector>

#include "domain/models/equipement.h"
#include "domain/models/no_stored/stock_stats.h"

class QVBoxLayout;

namespace zelvora {

class Chart;

// The stock panel: "Analyse du stock" with the donut of the stock classes,
// one row per class, and the ten best sellers.
class StockStatsDetails : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::size_t kBestSellers = 10;

  explicit StockStatsDetails(QWidget* parent = nullptr);

  void setData(const std::vector<StockStatsInfo>& classes, const std::vector<Equipement>& items);
  Chart* chart() const { return chart_; }
  // The products by `nbreArticleVendu`, highest first (missing counts as 0),
  // at most `limit`.
  static std::vector<Equipement> bestSellers(std::vector<Equipement> items, std::size_t limit);
  // The best sellers' text under the name: price with tax, stock and unit.
  static QString stockLine(const Equipement& item);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Chart* chart_ = nullptr;
  QWidget* classes_ = nullptr;
  QWidget* sellers_ = nullptr;
};

}  // namespace zelvora
