/*
 * Shows the invoice list and the receipt form, either in the list's side panel or as a page of its
 * own. Both forms hand their filled receipt to save(), which forwards it to the controller's
 * saveRecette. The side form is built from sideFormRecette and the page form from currentRecette.
 */
#include "presentation/gestion_facture_devis/gestion_facture_devis_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/platform.h"
#include "presentation/core/components/recette_card_add.h"
#include "presentation/core/components/facture_list.h"
#include "presentation/core/components/form_page.h"
#include "presentation/core/components/list_page.h"
#include "presentation/gestion_facture_devis/controllers/gestion_facture_devis_controller.h"

namespace zelvora {
namespace {

// The receipt is taken by value so that the coroutine owns it: the forms pass a reference that may
// not last until the save ends. Nothing is saved if the controller is already gone at the start.
QCoro::Task<> save(QPointer<GestionFactureDevisController> controller, Facture recette,
                   bool saveAndBack) {
  if (controller) co_await controller->saveRecette(std::move(recette), saveAndBack);
}

// Without a primary screen the list is laid out for 400 x 800.
QSize screenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize(400, 800);
}

}  // namespace

GestionFactureDevisScreen::GestionFactureDevisScreen(
    std::shared_ptr<GestionFactureDevisController> controller, Router* router, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("GestionFactureDevisScreen"));
  list_ = new FactureList(controller_, router, screenSize(), true,
                          QStringLiteral("Nouvelle recette"), this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(list_);
  // The binding is made only where a side panel exists; a change of sideFormRecette then builds a
  // new form on the new record.
  if (list_->page()->sidePanel()) {
    controller_->sideFormRecette.bind(this, [this](const auto&) { buildSideForm(); });
  }
}

// The cast yields null both when there is no side form and when it is another kind of widget.
RecetteCardAdd* GestionFactureDevisScreen::sideForm() const {
  return qobject_cast<RecetteCardAdd*>(list_->page()->sideForm());
}

void GestionFactureDevisScreen::buildSideForm() {
  QPointer<GestionFactureDevisController> c(controller_.get());
  list_->page()->setSideForm(
      new RecetteCardAdd(controller_->sideFormRecette(), [c](Facture& r) {
        // False for saveAndBack: this form sits beside the list, so there is no form page to
        // leave.
        startDetached(save(c, r, false), "saveRecette");
      }));
}

AddRecetteScreen::AddRecetteScreen(std::shared_ptr<GestionFactureDevisController> controller)
    : FormScreen(std::move(controller)) {
  setObjectName(QStringLiteral("AddRecetteScreen"));
  QPointer<GestionFactureDevisController> c(controller_.get());
  showInFormPage(new RecetteCardAdd(controller_->currentRecette(),
                                    [c](Facture& r) {
                                      // True for saveAndBack: a stored receipt closes this page.
                                      startDetached(save(c, r, true), "saveRecette");
                                    }),
                 QStringLiteral("recetteFormBox"), {.boxDivisor = 2.7});
}

}  // namespace zelvora
