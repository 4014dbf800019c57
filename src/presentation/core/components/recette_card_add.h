#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "domain/models/facture.h"
#include "presentation/core/components/form_fields.h"
#include "presentation/core/x_drop_down_simple.h"

namespace zelvora {

class SelectUserAccount;
class XButton;

// The form of a new cash receipt: who handed the money over, the
// description, the amount paid in, the amount missing and the payment type,
// written straight into the receipt it is given; "Enregistrer" hands it to
// onSave once the amount is filled. A role that may not open
// "/factures/create" sees the no-permission view instead.
class RecetteCardAdd : public QWidget {
  Q_OBJECT

 public:
  using Save = std::function<void(Facture&)>;

  RecetteCardAdd(std::shared_ptr<Facture> recette, Save onSave, QWidget* parent = nullptr);

  const std::shared_ptr<Facture>& recette() const { return recette_; }
  // Null when the form is replaced by the no-permission view.
  SelectUserAccount* depositairePicker() const { return depositaire_; }
  // "description", "somme", "manquant".
  XTextFieldText* field(std::string_view key) const { return fields_.field(key); }
  XDropDownSimple<PayementType>* payementDropDown() const { return payement_; }
  XButton* saveButton() const { return save_; }

  // "Enregistrer": validates, then saves.
  void submit();

 private:
  std::shared_ptr<Facture> recette_;
  Save onSave_;
  SelectUserAccount* depositaire_ = nullptr;
  FormFields fields_;
  XDropDownSimple<PayementType>* payement_ = nullptr;
  XButton* save_ = nullptr;
};

}  // namespace zelvora
