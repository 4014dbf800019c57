#include "presentation/main/session_opener.h"

#include <utility>

#include "core/detached_task.h"
#include "core/translation_store.h"
#include "infrastructure/navigation/routes.h"
#include "infrastructure/session/session_records.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/navigator.h"
#include "presentation/main/permanent_controllers.h"

namespace zelvora {
namespace {

// Hides the loading overlay however the session's opening ends.
struct SessionOverlayGuard {
  ~SessionOverlayGuard() { AppLoadingOverlay::instance()->dismiss(); }
};

}  // namespace

QCoro::Task<> openSignedInSession(std::shared_ptr<LoginServices> services, UserAccount account) {
  AppLoadingOverlay::instance()->show(zelvora::tr("Traitement en cours..."));
  const SessionOverlayGuard overlay;
  co_await updateUsersInfo(account);
  SyncProgress ignored = [](double) {};
  const FullSyncReport pulled = co_await services->syncMinData(std::move(ignored));
  Structure structure = co_await services->getLocalStructure();
  co_await updateStructureInfo(std::move(structure));
  // The pages that follow the store pull the rest once for this session.
  if (pulled.failedSteps.empty()) LoginServices::sessionOpenedAfterSyncMin();
  registerPermanentControllers();

  const std::size_t structures = account.structureListIds ? account.structureListIds->size() : 0;
  if (Router* router = Navigator::instance().router()) {
    // The home page alone: the login page and its typed texts are gone.
    router->offAll(Routes::HOME());
    if (structures >= 2) router->push("/reglages/mes-structures");
  }
}

void openRegisteredSession(Structure structure, UserAccount account) {
  registerPermanentControllers();
  // Both fill the session before their first wait; their stores finish later.
  startDetached(updateStructureInfo(std::move(structure)), "createStructure");
  startDetached(updateUsersInfo(std::move(account)), "createUserAccount");
  if (Router* router = Navigator::instance().router()) router->offAll(Routes::HOME());
}

}  // namespace zelvora
