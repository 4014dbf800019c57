#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

#include "domain/models/commande.h"
#include "domain/models/equipement.h"
#include "domain/models/fourniseur.h"
#include "infrastructure/dal/store_report.h"
#include "presentation/core/popover.h"

class QLabel;
class QListView;
class QToolButton;

namespace zelvora {


class RecordListModel;
class XButton;

// The form of a new purchase order: a supplier from the structure's
// suppliers (or a new one from the supplier page), products picked from the
// structure's products (or a new one), and "Commander", which writes the
// supplier, the lines and the author into the order and hands it on. The
// ordered quantity of a line is the product's own initial quantity. The
// products follow the store (a delivery, a sale, a product made elsewhere);
// the selection is kept by id and holds the stored records.
class CommandeCardAdd : public QWidget {
  Q_OBJECT

 public:
  using Save = std::function<void(Commande&)>;

  CommandeCardAdd(std::shared_ptr<Commande> commande, Save onSave, QWidget* parent = nullptr);

  // Reloads the suppliers and products, emptying the selection.
  QCoro::Task<> init();
  // Puts another order into the form (a new one after a save), with no
  // product selected.
  void setCommande(std::shared_ptr<Commande> commande);

  const std::vector<Fourniseur>& fourniseurs() const { return fourniseurs_; }
  const std::vector<Equipement>& equipements() const { return equipements_; }
  const std::vector<Equipement>& selectedEquipements() const { return selected_; }
  std::shared_ptr<Commande> commande() const { return commande_; }
  // Taps the product of row `row` (selects or unselects it).
  void toggle(int row);
  // Chooses a supplier of the list (or, with -1, "Ajouter un fournisseur").
  void chooseFourniseur(int index);
  void commander();

  QToolButton* supplierButton() const { return supplier_.button; }
  QToolButton* clearSupplierButton() const { return supplier_.clear; }
  QWidget* productTile() const;
  QListView* productList() const { return list_; }
  XButton* orderButton() const;
  Popover* supplierMenu() const { return menu_; }
  void openSupplierMenu();
  bool isSelected(const Equipement& e) const;

 signals:
  void loaded();

 private:
  void refreshFace();
  QCoro::Task<> openAndReload(std::string route);
  // The store's report: the products it changed take the stored records, in
  // the list and in the selection; products that left the structure leave both.
  void applyStoreChanges(const StoreReport& changes);

  std::shared_ptr<Commande> commande_;
  Save onSave_;
  std::vector<Fourniseur> fourniseurs_;
  std::vector<Equipement> equipements_;
  std::vector<Equipement> selected_;
  // The chosen supplier's face (refreshFace) and its clear button.
  struct SupplierFace {
    QToolButton* button = nullptr;
    QLabel* name = nullptr;
    QLabel* address = nullptr;
    QWidget* square = nullptr;
    QToolButton* clear = nullptr;
  } supplier_;
  QListView* list_ = nullptr;
  RecordListModel* model_ = nullptr;
  QPointer<Popover> menu_;
};

}  // namespace zelvora
