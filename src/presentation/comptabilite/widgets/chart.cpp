/*
 * Stacks a centred product count over a donut ring, and setData updates both, or the count alone
 * when the charts module is unavailable.
 */
#include "presentation/comptabilite/widgets/chart.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/module_loader.h"
#include "presentation/comptabilite/widgets/donut_view.h"
#include "presentation/core/page_text.h"

namespace zelvora {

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
  // Lets the mouse reach the ring beneath the text.
  centre->setAttribute(Qt::WA_TransparentForMouseEvents);
  stack->addWidget(centre);
  try {
    view_ = makeDonutView(this);
    stack->addWidget(view_->widget());
  } catch (const ModuleUnavailable&) {
    // Logged by the loader: the count shows without its ring.
  }
  // The ring joins the stack after the text, which must be raised to stay visible above it.
  centre->raise();
}

// Defined here because unique_ptr needs the complete DonutView to delete it.
Chart::~Chart() = default;

void Chart::setData(const std::vector<ChartSection>& sections, int count) {
  sections_ = sections;
  if (view_) view_->setSections(sections);
  count_->setText(QString::number(count));
}

}  // namespace zelvora
