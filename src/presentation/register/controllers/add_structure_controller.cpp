/*
 * Prepares a blank structure for the form and keeps the list of structures current, loading it
 * when the page is ready and again after a creation.
 */
#include "presentation/register/controllers/add_structure_controller.h"

#include <QPointer>

#include <utility>

namespace zelvora {

AddStructureController::AddStructureController(std::shared_ptr<LoginServices> services)
    : StructureSetupController(std::move(services)) {}

QCoro::Task<> AddStructureController::onInit() {
  QPointer<AddStructureController> self(this);
  co_await PageController::onInit();
  // The controller may have been destroyed during the wait, so no member is touched before this
  // check.
  if (!self) co_return;
  startSetup();
  editedStructure = newStructure();
  societeTypeField.setText(QString());
}

QCoro::Task<> AddStructureController::onReady() {
  modelPdfList.assignAll(initModelPdf());
  co_await getAllStructure();
}

QCoro::Task<> AddStructureController::getAllStructure() {
  QPointer<AddStructureController> self(this);
  // A local share keeps the services alive during the wait, even if the controller goes first.
  const std::shared_ptr<LoginServices> services = loginServices;
  std::vector<Structure> all = co_await services->getAllStructures();
  if (!self) co_return;
  structureList.assignAll(std::move(all));
  refreshApp();
}

QCoro::Task<> AddStructureController::afterStructureCreated() { co_await getAllStructure(); }

}  // namespace zelvora
