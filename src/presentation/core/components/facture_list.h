#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <memory>

#include "domain/models/facture.h"

class QAbstractItemModel;
class QHBoxLayout;
class QListView;

namespace zelvora {

class FacturePayementController;
class FactureListCard;
class ListPage;
class PayementDialog;
class RecordListFilter;
class RecordListModel;
class Router;
class XButton;
class XDropDownBase;

// A ListPage without search: the period drop-down, on phones "Ajouter une
// recette", and the cards of the controller's shown records (the empty view
// when there are none), as the cash desk and the invoices page show them. A card's "Nouveau payement"
// opens the payment dialog; "Supprimer" asks first.
class FactureList : public QWidget {
  Q_OBJECT

 public:
  // `screenSize` sets the payment dialog's size on phones; `logOnPay` writes
  // the invoice to the console when the dialog opens.
  FactureList(std::shared_ptr<FacturePayementController> controller, Router* router,
              QSize screenSize, bool logOnPay, QWidget* parent = nullptr);
  // With, on desktops, a side panel under `sideTitle` (its form set through
  // page()).
  FactureList(std::shared_ptr<FacturePayementController> controller, Router* router,
              QSize screenSize, bool logOnPay, const QString& sideTitle,
              QWidget* parent = nullptr);

  // The primary screen's size (400 x 800 without one), as pages pass it.
  static QSize screenSize();
  // Lays `page` out around `list`: on phones the list alone fills it and the
  // result is null; on desktops the result is the empty row (margins 10,
  // spacing 12) the page fills with the list and its side panel.
  static QHBoxLayout* pageRow(QWidget* page, FactureList* list);
  // The white rounded panel ("recettePanel") beside the list.
  static QWidget* sidePanel(QWidget* page);

  // Opens the payment dialog of an invoice that has some left to pay; null
  // otherwise.
  PayementDialog* nouveauPayement(const Facture& facture);

  ListPage* page() const { return page_; }
  QListView* listView() const;
  FactureListCard* cards() const;
  // The shown rows: the controller's, newest change first.
  QAbstractItemModel* model() const;
  XDropDownBase* periodDropDown() const;
  // Null on desktops.
  XButton* addButton() const;
  bool showsNoData() const;
  // The delete confirmation opened last; null when closed.
  QWidget* openConfirmation() const;

 private:
  std::shared_ptr<FacturePayementController> controller_;
  QSize screenSize_;
  bool logOnPay_;
  RecordListFilter* shown_ = nullptr;
  ListPage* page_ = nullptr;
  QPointer<QWidget> confirmation_;
};

}  // namespace zelvora
