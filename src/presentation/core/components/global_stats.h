#pragma once

#include <QVariantMap>
#include <QWidget>
#include <vector>

class QGridLayout;

namespace zelvora {

// A grid of statistic cards that does not scroll: `columns` cards a row, each
// `aspectRatio` times as wide as high, 15 apart.
class StatsInfoCardGridView : public QWidget {
  Q_OBJECT

 public:
  StatsInfoCardGridView(int columns, double aspectRatio, const std::vector<QVariantMap>& cards,
                        QWidget* parent = nullptr);

  int columns() const { return columns_; }
  double aspectRatio() const { return aspectRatio_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 private:
  int columns_;
  double aspectRatio_;
  int rows_ = 0;
};

// The dashboard's statistic cards, laid out by the layout of the screen: four
// columns on desktops and wide phones, two on narrow phones.
class GlobalStats : public QWidget {
  Q_OBJECT

 public:
  explicit GlobalStats(QWidget* parent = nullptr);

  void setCards(std::vector<QVariantMap> cards);
  StatsInfoCardGridView* grid() const { return grid_; }

  struct Grid {
    int columns;
    double aspectRatio;
  };
  // The columns and card shape for a platform and a screen width.
  static Grid gridFor(bool phone, int screenWidth);

 protected:
  bool event(QEvent* event) override;

 private:
  void rebuild();
  // The width of the scrolled page this sits in; 0 outside one.
  int room() const;

  std::vector<QVariantMap> cards_;
  StatsInfoCardGridView* grid_ = nullptr;
  Grid shown_{0, 0};
};

}  // namespace zelvora
