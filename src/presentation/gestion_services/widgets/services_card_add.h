#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "core/observable.h"
#include "domain/models/equipement.h"
#include "domain/models/ennum/service_range_type.h"
#include "presentation/core/components/form_fields.h"

class QLabel;

namespace zelvora {

class FormGate;
class XButton;
template <class T>
class XDropDownSimple;

// The service form: "Nom du service", "Description du services", "Cout du
// service" in the structure's currency, the billing mode, and "Enregistre".
// It edits the service `source` holds and starts again from it whenever
// `source` changes (a new empty service after a save). Each field writes into
// the edited record as it changes; "Enregistre" hands it over once the form
// validates. Roles that may not open "/services/create" see the broken-link
// view instead.
class ServicesCardAdd : public QWidget {
  Q_OBJECT

 public:
  using OnSave = std::function<void(const Equipement&)>;

  ServicesCardAdd(Observable<Equipement>& source, OnSave onSave, QWidget* parent = nullptr);

  const Equipement& record() const { return record_; }
  // "serviceName", "serviceDescription", "serviceCost".
  XTextFieldText* field(std::string_view key) const { return fields_.field(key); }
  XDropDownSimple<ServiceRangeType>* rangeType() const { return rangeType_; }
  XButton* saveButton() const { return save_; }
  bool showsBrokenLink() const;

  // "Enregistre".
  void save();

 private:
  void load(const Equipement& service);
  void buildFields();

  OnSave onSave_;
  Equipement record_;
  FormGate* gate_ = nullptr;
  FormFields fields_;
  XDropDownSimple<ServiceRangeType>* rangeType_ = nullptr;
  XButton* save_ = nullptr;
};

}  // namespace zelvora
