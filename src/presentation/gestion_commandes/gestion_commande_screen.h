#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "presentation/gestion_commandes/widgets/commande_card_add.h"

class QListView;
class QVBoxLayout;

namespace zelvora {

class CommandeCard;
class CommandeCardAdd;
class GestionCommandeController;
class ListPage;
class XButton;
class XDropDownBase;

// The body of "/commandes": the status drop-down and the order cards; on
// desktops the order form beside them, on phones a "+" that opens the form page.
class GestionCommandeScreen : public QWidget {
  Q_OBJECT

 public:
  GestionCommandeScreen(std::shared_ptr<GestionCommandeController> controller, std::string route,
                        QWidget* parent = nullptr);

  QListView* listView() const { return list_; }
  CommandeCard* cards() const { return cards_; }
  XDropDownBase* statusDropDown() const { return status_; }
  // Null on desktops, and without access to the page.
  XButton* addButton() const { return add_; }
  // Null on phones.
  CommandeCardAdd* sideForm() const { return sideForm_; }
  bool showsNoData() const;

 private:
  void buildSideForm();

  std::shared_ptr<GestionCommandeController> controller_;
  std::string route_;
  ListPage* page_ = nullptr;
  QListView* list_ = nullptr;
  CommandeCard* cards_ = nullptr;
  XDropDownBase* status_ = nullptr;
  XButton* add_ = nullptr;
  QPointer<CommandeCardAdd> sideForm_;
};

// The body of "/commandes/create": the order form on the controller's
// prepared order; saving closes the page.
class AddCommandeScreen : public QWidget {
  Q_OBJECT

 public:
  explicit AddCommandeScreen(std::shared_ptr<GestionCommandeController> controller,
                             QWidget* parent = nullptr);

  CommandeCardAdd* form() const { return form_; }

 private:
  void build();

  std::shared_ptr<GestionCommandeController> controller_;
  QVBoxLayout* column_ = nullptr;
  QPointer<CommandeCardAdd> form_;
};

}  // namespace zelvora
