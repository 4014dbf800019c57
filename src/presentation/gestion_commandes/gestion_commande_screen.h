#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "presentation/core/components/list_screen.h"
#include "presentation/gestion_commandes/widgets/commande_card_add.h"

class QListView;
class QVBoxLayout;

namespace zelvora {

class CommandeCard;
class CommandeCardAdd;
class GestionCommandeController;
class XDropDownBase;

// The body of "/commandes": the status drop-down and the order cards; on
// desktops the order form beside them, on phones a "+" that opens the form page.
class GestionCommandeScreen
    : public ListScreenOf<GestionCommandeController, CommandeCard, CommandeCardAdd> {
  Q_OBJECT

 public:
  GestionCommandeScreen(std::shared_ptr<GestionCommandeController> controller, std::string route,
                        QWidget* parent = nullptr);

  QListView* listView() const { return list(); }
  XDropDownBase* statusDropDown() const { return status_; }
  bool showsNoData() const;

 private:
  void buildSideForm();

  XDropDownBase* status_ = nullptr;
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
