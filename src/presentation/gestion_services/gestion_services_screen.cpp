/*
 * Builds the services list page and the form page and wires both to the controller. User actions
 * go to the controller, and its observables bring the results back: the shown list fills the
 * model, and the refresh flag forces a new layout. The list page's side form edits serviceSideForm
 * and the form page edits serviceEdit, both with the same form widget. Saves and deletions are
 * coroutines started detached, so the screen does not wait for them.
 */
#include "presentation/gestion_services/gestion_services_screen.h"

#include <QListView>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/list/record_rows.h"
#include "core/platform.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/form_page.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/router.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_search.h"
#include "presentation/core/components/pull_refresh.h"
#include "presentation/gestion_services/controllers/services_controller.h"
#include "presentation/gestion_services/widgets/services_card.h"
#include "presentation/gestion_services/widgets/services_card_add.h"

namespace zelvora {

GestionServicesScreen::GestionServicesScreen(std::shared_ptr<ServicesController> controller,
                                             Router* router, QWidget* parent)
    : ListScreenOf(std::move(controller), router, parent) {
  // Read from the member, because the parameter has been moved into the base class and is empty by
  // now.
  ServicesController* c = controller_.get();
  auto* search = new XTextSearch([c](const QString& text) { c->searchEquipement(text); }, [] {},
                                 QStringLiteral("Rechercher un service"));
  // Stays empty when the role has no access to "/services", and the page is then given no action
  // for a new service.
  std::function<void()> plus;
  if (Routes::haveRoleAccess("/services")) {
    plus = [this] {
      // Set before the push; otherwise the form would open on the service edited last.
      controller_->setServiceEdit(Equipement{});
      if (router_) router_->push("/services/create");
    };
  }
  model_ = makeRecordListModel<Equipement>(this);
  setPage(new ListPage(c, model_, search, std::move(plus),
                       QStringLiteral("Nouvelle main oeuvre/ service")),
          QStringLiteral("servicesList"), QStringLiteral("addService"));
  cards_ = new ServicesCard([this](const Equipement& service) { deleteService(service); },
                            [this](const Equipement& service) { editService(service); }, this);
  cards_->installOn(list());
  // Bound to the searched list, not the full one, so the model holds just the rows to show.
  controller_->listServicesDisplay.bind(this, [this](const ObservableList<Equipement>& shown) {
    model_->setRecords(shown.items());
  });
  // The flag's value carries no meaning, only its change does. The layout is redone because row
  // heights can change: a service marked deleted shrinks to height 0.
  controller_->refreshFlag.bind(this, [this](bool) {
    list()->doItemsLayout();
    list()->viewport()->update();
  });
  // The side form exists only where the page has a side panel. It saves with false, as there is no
  // form page to go back from.
  if (page()->sidePanel()) {
    page()->setSideForm(new ServicesCardAdd(c->serviceSideForm, [c](const Equipement& service) {
      startDetached(c->addNewEquipement(service, false), "addNewEquipement");
    }));
  }
}

void GestionServicesScreen::deleteService(const Equipement& service) {
  // A QCoro task runs at once up to its first real wait, so the service is already marked deleted
  // when the refresh below lays out the rows.
  startDetached(controller_->deletedEquipement(service), "deletedEquipement");
  controller_->refreshApp();
  AppLoadingOverlay::instance()->showToast(QStringLiteral("Effectuer"));
}

void GestionServicesScreen::editService(const Equipement& service) {
  // The form reads the controller's holder, so the service has to be in it before the page opens.
  controller_->setServiceEdit(service);
  if (router_) router_->push("/services/create");
}

AddServicesScreen::AddServicesScreen(std::shared_ptr<ServicesController> controller)
    : FormScreen(std::move(controller)) {
  ServicesController* c = controller_.get();
  // Saves with the default saveAndBack of true, unlike the side panel's form.
  showInFormPage(new ServicesCardAdd(c->serviceEdit,
                                     [c](const Equipement& service) {
                                       startDetached(c->addNewEquipement(service),
                                                     "addNewEquipement");
                                     }),
                 QStringLiteral("servicesFormBox"), {.boxDivisor = 2.7});
}

}  // namespace zelvora
