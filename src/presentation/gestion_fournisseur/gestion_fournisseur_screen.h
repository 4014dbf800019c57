#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "presentation/core/components/form_screen.h"

namespace zelvora {

class FournisseurCard;
class FournisseurCardAdd;
class FournisseurController;
class ListPage;

// "/fournisseur": the search, the supplier cards and, on a desktop, the side
// form of a new supplier.
class GestionFournisseurScreen : public QWidget {
  Q_OBJECT

 public:
  GestionFournisseurScreen(std::shared_ptr<FournisseurController> controller, std::string route,
                           QWidget* parent = nullptr);

  ListPage* page() const { return page_; }
  FournisseurCard* cards() const { return cards_; }
  FournisseurCardAdd* sideForm() const;
  // Runs a card's action ("photo", "contact", "edit", "delete") on the shown row.
  void trigger(const QString& action, int row);

 private:
  void cardAction(const QString& action, const QModelIndex& index, const QRect& rect);
  void buildSideForm();

  std::shared_ptr<FournisseurController> controller_;
  std::string route_;
  ListPage* page_ = nullptr;
  FournisseurCard* cards_ = nullptr;
};

// "/fournisseur/create": the supplier form on the controller's edited supplier.
class AddFournisseurScreen : public FormScreen<FournisseurController, FournisseurCardAdd> {
  Q_OBJECT

 public:
  explicit AddFournisseurScreen(std::shared_ptr<FournisseurController> controller);
};

}  // namespace zelvora
