#pragma once

#include <QWidget>
#include <memory>

#include "domain/models/equipement.h"
#include "presentation/core/components/form_screen.h"
#include "presentation/core/components/list_screen.h"

namespace zelvora {

class ServicesCard;
class ServicesCardAdd;
class ServicesController;

// "/services": a ListPage: the search field and the list of services; on
// phones a "+" that opens the form page, on desktops the form of a new
// service in the side panel.
class GestionServicesScreen
    : public ListScreenOf<ServicesController, ServicesCard, ServicesCardAdd> {
  Q_OBJECT

 public:
  GestionServicesScreen(std::shared_ptr<ServicesController> controller, Router* router,
                        QWidget* parent = nullptr);

  // A card's confirmed "Supprimer".
  void deleteService(const Equipement& service);
  // A card's "Modifer": the form page on that service.
  void editService(const Equipement& service);
};

// "/services/create": the form on the controller's `serviceEdit`; a save
// closes the page.
class AddServicesScreen : public FormScreen<ServicesController, ServicesCardAdd> {
  Q_OBJECT

 public:
  explicit AddServicesScreen(std::shared_ptr<ServicesController> controller);
};

}  // namespace zelvora
