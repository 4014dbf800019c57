#include "presentation/gestion_facture_devis/gestion_facture_devis_screen.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/platform.h"
#include "presentation/core/components/recette_card_add.h"
#include "presentation/core/components/facture_list.h"
#include "presentation/gestion_facture_devis/controllers/gestion_facture_devis_controller.h"

namespace zelvora {
namespace {

QCoro::Task<> save(QPointer<GestionFactureDevisController> controller, Facture recette,
                   bool saveAndBack) {
  if (controller) co_await controller->saveRecette(std::move(recette), saveAndBack);
}

QSize screenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize(400, 800);
}

}  // namespace

GestionFactureDevisScreen::GestionFactureDevisScreen(
    std::shared_ptr<GestionFactureDevisController> controller, Router* router, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("GestionFactureDevisScreen"));
  list_ = new FactureList(controller_, router, screenSize(), true, this);
  if (Platform::isPhone()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(list_, 1);
    return;
  }
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 10, 10, 10);
  row->setSpacing(12);
  row->addWidget(list_, 4);

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("recettePanel"));
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setStyleSheet(
      QStringLiteral("#recettePanel { background: #FDFDFE; border-radius: 10px; }"));
  auto* panelColumn = new QVBoxLayout(panel);
  panelColumn->setContentsMargins(15, 15, 15, 15);
  auto* title = new QLabel(QStringLiteral("Nouvelle recette"), panel);
  QFont f = title->font();
  f.setPixelSize(18);
  f.setWeight(QFont::Bold);
  title->setFont(f);
  panelColumn->addWidget(title);
  auto* scroll = new QScrollArea(panel);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget"
                                       " { background: transparent; }"));
  auto* holder = new QWidget();
  sidePanel_ = new QVBoxLayout(holder);
  sidePanel_->setContentsMargins(0, 0, 0, 0);
  scroll->setWidget(holder);
  panelColumn->addWidget(scroll, 1);
  row->addWidget(panel, 3);
  controller_->sideFormRecette.bind(this, [this](const auto&) { buildSideForm(); });
}

RecetteCardAdd* GestionFactureDevisScreen::sideForm() const { return sideForm_; }

void GestionFactureDevisScreen::buildSideForm() {
  if (!sidePanel_) return;
  if (sideForm_) {
    sideForm_->hide();
    sideForm_->deleteLater();
  }
  QPointer<GestionFactureDevisController> c(controller_.get());
  sideForm_ = new RecetteCardAdd(controller_->sideFormRecette(), [c](Facture& r) {
    startDetached(save(c, r, false), "saveRecette");
  });
  sidePanel_->addWidget(sideForm_);
}

AddRecetteScreen::AddRecetteScreen(std::shared_ptr<GestionFactureDevisController> controller,
                                   QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("AddRecetteScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  QPointer<GestionFactureDevisController> c(controller_.get());
  form_ = new RecetteCardAdd(controller_->currentRecette(), [c](Facture& r) {
    startDetached(save(c, r, true), "saveRecette");
  });
  if (!Platform::isPhone()) {
    // On a desktop the form keeps to a readable width.
    auto* holder = new QWidget();
    auto* row = new QHBoxLayout(holder);
    row->addStretch(17);
    row->addWidget(form_, 20);
    row->addStretch(17);
    scroll->setWidget(holder);
  } else {
    scroll->setWidget(form_);
  }
  column->addWidget(scroll);
}

}  // namespace zelvora
