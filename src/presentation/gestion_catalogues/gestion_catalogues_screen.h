#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

#include "domain/models/catalogue.h"
#include "presentation/core/components/form_screen.h"

class QListView;

namespace zelvora {

class CatalogueCard;
class CatalogueCardAdd;
class CatalogueController;
class ListPage;
class RecordListModel;
class Router;
class XButton;
class XTextSearch;

// What the two catalogue lists share: the search over the descriptions, the
// cards of the shown entries, their "Modifer" (the form page on that entry)
// and "Supprimer" (asks first). The creations page adds the "+" on phones
// and the creation form beside the list on desktops.
class CatalogueListScreen : public QWidget {
  Q_OBJECT

 public:
  QListView* list() const;
  RecordListModel* model() const { return model_; }
  CatalogueCard* card() const { return card_; }
  ListPage* page() const { return page_; }
  XTextSearch* search() const;
  XButton* addButton() const;
  // nullptr on phones and on the public catalogue.
  CatalogueCardAdd* sideForm() const { return side_; }

  // A card's action ("edit" or "delete") on the entry of `row`.
  void trigger(const QString& action, int row);

 protected:
  CatalogueListScreen(std::shared_ptr<CatalogueController> controller, Router* router,
                      bool ownCreations, QWidget* parent);

 private:
  void cardAction(const QString& action, const QModelIndex& index, const QRect& rect);
  bool offersActions(const Catalogue& entry) const;

  std::shared_ptr<CatalogueController> controller_;
  QPointer<Router> router_;
  bool own_ = false;
  bool access_ = false;
  ListPage* page_ = nullptr;
  RecordListModel* model_ = nullptr;
  CatalogueCard* card_ = nullptr;
  CatalogueCardAdd* side_ = nullptr;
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
