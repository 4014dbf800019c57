#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "domain/models/depense.h"
#include "presentation/core/components/form_fields.h"
#include "presentation/core/x_drop_down_simple.h"

namespace zelvora {

class SelectUserAccount;
class XButton;

// The request form of an expense: objective, reason, type, requester, amount
// and recurrence, written into its own copy of the expense it is given
// (leaving without saving changes nothing else); "Terminer" hands the copy to
// onSave once every field is valid. A role that may not
// open "/depenses/create" sees the no-permission view instead.
class DepenseCardAdd : public QWidget {
  Q_OBJECT

 public:
  using Save = std::function<void(Depense&)>;

  DepenseCardAdd(std::shared_ptr<Depense> depense, Save onSave, QWidget* parent = nullptr);

  const std::shared_ptr<Depense>& depense() const { return depense_; }
  // Null when the form is replaced by the no-permission view.
  // "objectif", "commentaire", "sommeDepense".
  XTextFieldText* field(std::string_view key) const { return fields_.field(key); }
  XDropDownSimple<DepenseType>* typeDropDown() const { return type_; }
  XDropDownSimple<RecurrencePeriod>* recurrenceDropDown() const { return recurrence_; }
  SelectUserAccount* requesterPicker() const { return requester_; }
  XButton* saveButton() const { return save_; }

  // "Terminer": validates, then saves.
  void submit();

 private:
  void build();

  std::shared_ptr<Depense> depense_;
  Save onSave_;
  // The requester stored before this form opened: kept unless another is chosen.
  std::optional<std::int64_t> storedRequester_;
  FormFields fields_;
  XDropDownSimple<DepenseType>* type_ = nullptr;
  XDropDownSimple<RecurrencePeriod>* recurrence_ = nullptr;
  SelectUserAccount* requester_ = nullptr;
  XButton* save_ = nullptr;
};

}  // namespace zelvora
