#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "presentation/core/components/form_screen.h"
#include "presentation/core/components/list_screen.h"
#include "presentation/core/components/side_form_opening.h"
#include "domain/models/client.h"

namespace zelvora {

class ClientCard;
class ClientCardAdd;
class ClientController;

// "/clients": the search, the client cards and, on a desktop, the side form
// of a new client.
class GestionClientScreen : public ListScreenOf<ClientController, ClientCard, ClientCardAdd> {
  Q_OBJECT

 public:
  GestionClientScreen(std::shared_ptr<ClientController> controller, std::string route,
                      QWidget* parent = nullptr);

 private:
  // The cards' actions "type", "contact", "edit", "delete".
  void cardAction(const QString& action, const QModelIndex& index, const QRect& rect) override;
  void buildSideForm();

  QMetaObject::Connection sideHolder_;
  SideFormOpening<std::shared_ptr<Client>> sideOpening_;
};

// "/clients/create": the client form on the controller's edited client.
class AddClientScreen : public FormScreen<ClientController, ClientCardAdd> {
  Q_OBJECT

 public:
  explicit AddClientScreen(std::shared_ptr<ClientController> controller);
};

}  // namespace zelvora
