#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/commande.h"
#include "domain/models/equipement.h"
#include "domain/models/fourniseur.h"
#include "domain/models/user_account.h"
#include "presentation/gestion_commandes/widgets/commande_dialog.h"

namespace zelvora {

class XButton;
class XTextFieldText;

// One line of a supplier's message: the quantity asked for (none counts as 0)
// and the product's name.
struct SupplierOrderLine {
  std::optional<std::int64_t> quantity;
  std::string name;
};

// The WhatsApp text that asks a supplier for goods, signed by `user` of
// `structureName`; a missing text is empty and a missing quantity 0.
std::string supplierOrderMessage(const std::string& supplierName,
                                 const std::vector<SupplierOrderLine>& lines,
                                 const std::optional<UserAccount>& user,
                                 const std::string& structureName);
// The same for an order, signed by the signed-in user of the current structure.
std::string supplierOrderMessage(const Commande& commande);
// The sum of quantity × price over the order's lines (empty ones count 0).
double commandeTotal(const Commande& commande);
// A line of an order: the product's snapshot ordering `quantity`, without
// any record of a delivery.
EquipementEmbedded commandeLine(const Equipement& product, std::optional<std::int64_t> quantity);

// A product of the supplier order dialog with its quantity to order.
struct SupplierOrderRow {
  Equipement product;
  std::optional<std::int64_t> quantity;
};

// Stores an order in EN_COURS for the supplier and its expense request
// (ACHAT_MATERIEL, EN_ATTENTTE, for `total`) in one write: both or neither.
// Returns the stored order; an exception when nothing was stored.
QCoro::Task<Commande> addNewDepense(double total, std::int64_t count, std::string supplierName,
                                    std::vector<SupplierOrderRow> rows, Fourniseur supplier);

// The supplier order dialog: the supplier, its products each with a quantity
// to order, "Commander" and "Annuler". "Commander" stores the order and its
// expense request, then previews the order document whose share action sends
// the supplier the message; a failed store shows an error and offers nothing.
class CommandeFournisseurDialog : public CommandeDialog {
  Q_OBJECT

 public:
  static CommandeFournisseurDialog* open(const Fourniseur& supplier, std::vector<Equipement> products,
                                   QWidget* context);

  const std::vector<SupplierOrderRow>& rows() const { return rows_; }
  const std::vector<XTextFieldText*>& quantityFields() const { return fields_; }
  XButton* orderButton() const { return order_; }
  XButton* cancelButton() const { return cancel_; }
  // The message "Commander" sends with what is typed now.
  std::string message() const;

 signals:
  // After "Commander": the order stored (with its id), or none after a failure.
  void ordered(std::optional<Commande> commande);

 private:
  CommandeFournisseurDialog(QWidget* host, Fourniseur supplier, std::vector<Equipement> products);
  QCoro::Task<> commander();

  Fourniseur supplier_;
  std::vector<SupplierOrderRow> rows_;
  std::vector<XTextFieldText*> fields_;
  XButton* order_ = nullptr;
  XButton* cancel_ = nullptr;
  bool busy_ = false;
};

// Sets the supplier order dialog as what the suppliers page, the product
// card and the dashboard's stock panel open.
void installCommandeHooks();

}  // namespace zelvora
