#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "presentation/core/components/form_screen.h"
#include "presentation/core/components/list_screen.h"

namespace zelvora {

class FournisseurCard;
class FournisseurCardAdd;
class FournisseurController;

// "/fournisseur": the search, the supplier cards and, on a desktop, the side
// form of a new supplier.
class GestionFournisseurScreen
    : public ListScreenOf<FournisseurController, FournisseurCard, FournisseurCardAdd> {
  Q_OBJECT

 public:
  GestionFournisseurScreen(std::shared_ptr<FournisseurController> controller, std::string route,
                           QWidget* parent = nullptr);

 private:
  // The cards' actions "photo", "contact", "edit", "delete".
  void cardAction(const QString& action, const QModelIndex& index, const QRect& rect) override;
  void buildSideForm();
};

// "/fournisseur/create": the supplier form on the controller's edited supplier.
class AddFournisseurScreen : public FormScreen<FournisseurController, FournisseurCardAdd> {
  Q_OBJECT

 public:
  explicit AddFournisseurScreen(std::shared_ptr<FournisseurController> controller);
};

}  // namespace zelvora
