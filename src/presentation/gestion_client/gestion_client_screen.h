#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "presentation/core/components/form_screen.h"

namespace zelvora {

class ClientCard;
class ClientCardAdd;
class ClientController;
class ListPage;

// "/clients": the search, the client cards and, on a desktop, the side form
// of a new client.
class GestionClientScreen : public QWidget {
  Q_OBJECT

 public:
  GestionClientScreen(std::shared_ptr<ClientController> controller, std::string route,
                      QWidget* parent = nullptr);

  ListPage* page() const { return page_; }
  ClientCard* cards() const { return cards_; }
  // nullptr on phones.
  ClientCardAdd* sideForm() const;
  // Runs a card's action ("type", "contact", "edit", "delete") on the shown
  // row, as a click on it does.
  void trigger(const QString& action, int row);

 private:
  void cardAction(const QString& action, const QModelIndex& index, const QRect& rect);
  void buildSideForm();

  std::shared_ptr<ClientController> controller_;
  std::string route_;
  ListPage* page_ = nullptr;
  ClientCard* cards_ = nullptr;
  QMetaObject::Connection sideHolder_;
};

// "/clients/create": the client form on the controller's edited client.
class AddClientScreen : public FormScreen<ClientController, ClientCardAdd> {
  Q_OBJECT

 public:
  explicit AddClientScreen(std::shared_ptr<ClientController> controller);
};

}  // namespace zelvora
