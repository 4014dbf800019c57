#include "presentation/comptabilite/controllers/comptabilite_controller.h"

namespace zelvora {

QCoro::Task<> ComptabiliteController::schedulePeriodiqueDepense() { co_return; }

}  // namespace zelvora
