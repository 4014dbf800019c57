/*
 * Lays out the cash desk page: the invoice list and, where FactureList::pageRow returns a row, a
 * panel of figures ahead of it. The constructor binds the controller's stats to buildFigures,
 * which replaces the whole card grid; a resize calls it too when the column count changes.
 */
#include "presentation/gestion_caisse/gestion_caisse_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "presentation/core/components/global_stats.h"
#include "presentation/core/surface.h"
#include "presentation/gestion_caisse/controllers/gestion_caisse_controller.h"
#include "presentation/core/components/facture_list.h"

namespace zelvora {
namespace {

QLabel* title(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont f = label->font();
  f.setPixelSize(18);
  f.setWeight(QFont::Bold);
  label->setFont(f);
  return label;
}

}  // namespace

GestionCaisseScreen::GestionCaisseScreen(std::shared_ptr<GestionCaisseController> controller,
                                         Router* router, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("GestionCaisseScreen"));
  list_ = new FactureList(controller_, router, FactureList::screenSize(), false, this);
  QHBoxLayout* row = FactureList::pageRow(this, list_);
  // Without a row there is no panel: figuresBox_ and figures_ stay null, the stats are not bound,
  // and the methods below test figuresBox_ for that.
  if (!row) return;

  QWidget* panel = FactureList::sidePanel(this);
  QScrollArea* scroll = Surface::clearScroll(panel);
  auto* inner = new QWidget();
  figuresBox_ = new QVBoxLayout(inner);
  figuresBox_->setContentsMargins(15, 25, 15, 25);
  figuresBox_->setSpacing(15);
  figuresBox_->addWidget(title(QStringLiteral("Recette"), inner));
  figuresBox_->addStretch(1);
  scroll->setWidget(inner);
  auto* panelColumn = new QVBoxLayout(panel);
  panelColumn->setContentsMargins(0, 0, 0, 0);
  panelColumn->addWidget(scroll);
  row->addWidget(panel, 3);

  auto* history = new QWidget(this);
  auto* column = new QVBoxLayout(history);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(title(QStringLiteral("Historique des ventes"), history));
  column->addWidget(list_, 1);
  row->addWidget(history, 4);

  controller_->stats.bind(this, [this](const auto&) { buildFigures(); });
}

StatsInfoCardGridView* GestionCaisseScreen::figures() const { return figures_; }

// The panel has 3 of the 7 stretch parts and loses 15 + 15 to its margins. A width of 820 gives
// 351 - 30 = 321, so two columns; 800 gives 342 - 30 = 312, so one.
int GestionCaisseScreen::figureColumns() const { return width() * 3 / 7 - 30 >= 320 ? 2 : 1; }

void GestionCaisseScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (figuresBox_ && figureColumns() != shownColumns_) buildFigures();
}

void GestionCaisseScreen::buildFigures() {
  if (!figuresBox_) return;
  // deleteLater waits for the event loop, so the old grid is hidden first, or both would show
  // until then.
  if (figures_) {
    figures_->hide();
    figures_->deleteLater();
  }
  shownColumns_ = figureColumns();
  figures_ = new StatsInfoCardGridView(shownColumns_, shownColumns_ == 2 ? 1.0 : 2.0,
                                       controller_->stats.items());
  figures_->setObjectName(QStringLiteral("figures"));
  // Index 1 lies between the title and the stretch, which keeps the cards at the top.
  figuresBox_->insertWidget(1, figures_);
}

}  // namespace zelvora
