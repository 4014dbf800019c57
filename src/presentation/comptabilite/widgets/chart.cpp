#include "presentation/comptabilite/widgets/chart.h"

#include <algorithm>

#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "presentation/core/page_text.h"

namespace zelvora {

class Chart::View : public QChartView {
 public:
  // Made with its chart: the view's default chart would be left behind by setChart.
  explicit View(QWidget* parent) : QChartView(makeChart(), parent) {
    series_ = static_cast<QPieSeries*>(chart()->series().constFirst());
    setRenderHint(QPainter::Antialiasing);
    setStyleSheet(QStringLiteral("background: transparent"));
    setFrameShape(QFrame::NoFrame);
  }

  static QChart* makeChart() {
    auto* chart = new QChart();
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(150);
    chart->setAnimationEasingCurve(QEasingCurve::Linear);
    auto* series = new QPieSeries();
    // 0 degrees is the top; the sections run clockwise from there.
    series->setPieStartAngle(0);
    series->setPieEndAngle(360);
    chart->addSeries(series);
    return chart;
  }

  void setSections(const std::vector<ChartSection>& sections) {
    series_->clear();
    for (const ChartSection& s : sections) {
      QPieSlice* slice = series_->append(QString(), s.value);
      slice->setColor(s.color);
      slice->setBorderWidth(0);
      slice->setBorderColor(s.color);
      slice->setLabelVisible(false);
    }
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QChartView::resizeEvent(event);
    // A ring 16 thick around a hole of radius 70, as far as the height allows.
    const qreal side = std::min(width(), height());
    const qreal outer = std::min<qreal>(86, side / 2);
    series_->setPieSize(side > 0 ? 2 * outer / side : 1);
    series_->setHoleSize(side > 0 ? 2 * std::max<qreal>(0, outer - 16) / side : 0);
  }

 private:
  QPieSeries* series_ = nullptr;
};

Chart::Chart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Chart"));
  setFixedHeight(200);
  auto* stack = new QStackedLayout(this);
  stack->setStackingMode(QStackedLayout::StackAll);
  auto* centre = new QWidget(this);
  auto* column = new QVBoxLayout(centre);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(0);
  count_ = textLabel(QStringLiteral("0"), 28, Qt::black, QFont::DemiBold, centre);
  count_->setAlignment(Qt::AlignCenter);
  QLabel* products = pageText(QStringLiteral("Produits"), 14, Qt::black, centre);
  products->setAlignment(Qt::AlignCenter);
  column->addWidget(count_);
  column->addWidget(products);
  centre->setAttribute(Qt::WA_TransparentForMouseEvents);
  view_ = new View(this);
  stack->addWidget(centre);
  stack->addWidget(view_);
  centre->raise();
}

Chart::~Chart() = default;

void Chart::setData(const std::vector<ChartSection>& sections, int count) {
  sections_ = sections;
  view_->setSections(sections);
  count_->setText(QString::number(count));
}

}  // namespace zelvora
