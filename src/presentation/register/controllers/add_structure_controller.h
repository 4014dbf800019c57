#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

#include "presentation/register/controllers/structure_setup_controller.h"

namespace zelvora {

// The creation of a further structure of the account: a new edited
// structure, its signature, and the list of every stored structure.
class AddStructureController : public StructureSetupController {
  Q_OBJECT

 public:
  explicit AddStructureController(std::shared_ptr<LoginServices> loginServices);

  // A new account code, the application's information and a new structure.
  QCoro::Task<> onInit() override;
  // The invoice models, then every stored structure.
  QCoro::Task<> onReady() override;

  QCoro::Task<> getAllStructure();

 protected:
  QCoro::Task<> afterStructureCreated() override;
};

}  // namespace zelvora
