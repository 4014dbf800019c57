#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "presentation/core/components/form_screen.h"

namespace zelvora {

class FactureList;
class GestionFactureDevisController;
class RecetteCardAdd;
class Router;

// The body of "/factures": a FactureList (a ListPage) of every invoice and
// receipt of the period; on desktops the receipt form ("Nouvelle recette")
// in its side panel.
class GestionFactureDevisScreen : public QWidget {
  Q_OBJECT

 public:
  GestionFactureDevisScreen(std::shared_ptr<GestionFactureDevisController> controller,
                            Router* router, QWidget* parent = nullptr);

  FactureList* list() const { return list_; }
  // Null on phones.
  RecetteCardAdd* sideForm() const;

 private:
  void buildSideForm();

  std::shared_ptr<GestionFactureDevisController> controller_;
  FactureList* list_ = nullptr;
};

// The body of "/factures/create": the receipt form; saving closes the page.
class AddRecetteScreen : public FormScreen<GestionFactureDevisController, RecetteCardAdd> {
  Q_OBJECT

 public:
  explicit AddRecetteScreen(std::shared_ptr<GestionFactureDevisController> controller);
};

}  // namespace zelvora
