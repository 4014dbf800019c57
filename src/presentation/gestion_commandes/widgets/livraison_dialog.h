#pragma once

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "domain/core/interfaces/commande_repository.h"
#include "domain/models/commande.h"
#include "domain/models/equipement.h"
#include "presentation/gestion_commandes/widgets/commande_dialog.h"

namespace zelvora {

class CommandeServices;
class XButton;
class XTextFieldText;

// One product a delivery updates, with its two quantities after it.
using LivraisonRow = StockReceipt;

// The rows of a delivery: for each line of the order, the stored product of
// the line's id plus the ordered quantity, else a product made from the line.
std::vector<LivraisonRow> livraisonRows(const Commande& commande,
                                        const std::vector<Equipement>& stored);

// "Mettre a jour les quantites des produits": each product's initial and stock
// quantities, "Ne rien faire" and "Mettre a jour". A quantity that is not a
// whole number shows the field's message and stops the update; the update
// stores the products and the order's receipt in one write, once per order.
class LivraisonDialog : public CommandeDialog {
  Q_OBJECT

 public:
  static LivraisonDialog* open(QWidget* host, Commande commande, std::vector<LivraisonRow> rows,
                               std::shared_ptr<CommandeServices> services);

  const std::vector<LivraisonRow>& rows() const { return rows_; }
  const std::vector<XTextFieldText*>& initialFields() const { return initial_; }
  const std::vector<XTextFieldText*>& stockFields() const { return stock_; }
  XButton* updateButton() const { return update_; }
  XButton* skipButton() const { return skip_; }

 signals:
  // After "Mettre a jour" went through: whether the stock moved.
  void delivered(bool applied);

 private:
  LivraisonDialog(QWidget* host, Commande commande, std::vector<LivraisonRow> rows,
                  std::shared_ptr<CommandeServices> services);
  QCoro::Task<> mettreAJour();

  Commande commande_;
  std::vector<LivraisonRow> rows_;
  std::shared_ptr<CommandeServices> services_;
  std::vector<XTextFieldText*> initial_;
  std::vector<XTextFieldText*> stock_;
  XButton* update_ = nullptr;
  XButton* skip_ = nullptr;
  bool busy_ = false;
};

}  // namespace zelvora
