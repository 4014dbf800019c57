#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

#include "domain/models/catalogue.h"
#include "presentation/core/components/form_screen.h"
#include "presentation/core/components/list_screen.h"

namespace zelvora {

class CatalogueCard;
class CatalogueCardAdd;
class CatalogueController;

// What the two catalogue lists share: the search over the descriptions, the
// cards of the shown entries, their "Modifer" (the form page on that entry)
// and "Supprimer" (asks first). The creations page adds the "+" on phones
// and the creation form beside the list on desktops.
// The side form is nullptr on phones and on the public catalogue.
class CatalogueListScreen
    : public ListScreenOf<CatalogueController, CatalogueCard, CatalogueCardAdd> {
  Q_OBJECT

 protected:
  CatalogueListScreen(std::shared_ptr<CatalogueController> controller, Router* router,
                      bool ownCreations, QWidget* parent);

 private:
  // The cards' actions "edit" and "delete".
  void cardAction(const QString& action, const QModelIndex& index, const QRect& rect) override;
  bool offersActions(const Catalogue& entry) const;

  bool own_ = false;
  bool access_ = false;
};

// "/mes-catalogues": the structure's own creations.
class GestionMesCreationScreen final : public CatalogueListScreen {
  Q_OBJECT

 public:
  GestionMesCreationScreen(std::shared_ptr<CatalogueController> controller, Router* router,
                           QWidget* parent = nullptr)
      : CatalogueListScreen(std::move(controller), router, true, parent) {}
};

// "/catalogues": the public entries of every structure; only the current
// structure's own entries offer their actions.
class GestionCatalogueScreen final : public CatalogueListScreen {
  Q_OBJECT

 public:
  GestionCatalogueScreen(std::shared_ptr<CatalogueController> controller, Router* router,
                         QWidget* parent = nullptr)
      : CatalogueListScreen(std::move(controller), router, false, parent) {}
};

// "/mes-catalogues/create" and "/catalogues/create": the creation form on the
// controller's `catalogueEdit`; a stored save closes the page.
class AddCatalogueScreen : public FormScreen<CatalogueController, CatalogueCardAdd> {
  Q_OBJECT

 public:
  explicit AddCatalogueScreen(std::shared_ptr<CatalogueController> controller);
};

}  // namespace zelvora
