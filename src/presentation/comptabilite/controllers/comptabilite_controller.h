#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

#include "core/page_controller.h"
#include "infrastructure/dal/services/comptabilite_services.h"

namespace zelvora {

// The accounting dashboard's controller, registered for the whole session by
// start-up and the login. Building it reads and writes no record; the
// dashboard's figures and their loading belong to the accounting pages.
class ComptabiliteController : public PageController {
  Q_OBJECT

 public:
  explicit ComptabiliteController(std::shared_ptr<ComptabiliteServices> comptabiliteServices)
      : comptabiliteServices(std::move(comptabiliteServices)) {}

  // Copies the recurring expenses that fell due; at most once an hour.
  QCoro::Task<> schedulePeriodiqueDepense();

  const std::shared_ptr<ComptabiliteServices> comptabiliteServices;
};

}  // namespace zelvora
