// The charts module (libzelvora_charts.so): the stock donut's ring over Qt Charts.
#include <algorithm>

#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>

#include "core/module_loader.h"
#include "presentation/comptabilite/widgets/donut_view.h"

namespace zelvora {
namespace {

class DonutChartView : public QChartView {
 public:
  // Made with its chart: the view's default chart would be left behind by setChart.
  explicit DonutChartView(QWidget* parent) : QChartView(makeChart(), parent) {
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

class QtDonutView final : public DonutView {
 public:
  explicit QtDonutView(QWidget* parent) : view_(new DonutChartView(parent)) {}
  QWidget* widget() override { return view_; }
  void setSections(const std::vector<ChartSection>& sections) override {
    if (view_) view_->setSections(sections);
  }

 private:
  QPointer<DonutChartView> view_;
};

class ChartsModuleImpl final : public ChartsModule {
 public:
  std::unique_ptr<DonutView> makeDonut(QWidget* parent) const override {
    return std::make_unique<QtDonutView>(parent);
  }
};

}  // namespace
}  // namespace zelvora

ZELVORA_MODULE_ENTRY(charts, zelvora::ChartsModule, zelvora::ChartsModuleImpl)
