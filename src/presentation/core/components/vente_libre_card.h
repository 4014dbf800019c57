#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "core/observable.h"
#include "domain/models/equipement.h"

namespace zelvora {

class XButton;
class XTextFieldText;

// The free-sale form: a name, a price, a reference and a quantity for
// something that is not in the catalogue. Name, price and reference go into
// the item as they are typed; "Ajouter" adds the quantity and hands the item
// over once every field keeps its rule. The form is made again when another
// item takes the place of this one; a deleted item shows nothing.
class VenteLibreCard : public QWidget {
  Q_OBJECT

 public:
  using OnAdd = std::function<void(const Equipement&)>;

  VenteLibreCard(Observable<Equipement>& item, OnAdd onAdd, QWidget* parent = nullptr);

  XTextFieldText* nameField() const { return name_; }
  XTextFieldText* priceField() const { return price_; }
  XTextFieldText* referenceField() const { return reference_; }
  XTextFieldText* quantityField() const { return quantity_; }
  XButton* addButton() const;

  // "Ajouter": false when refused (a rule broken, a quantity of 0, empty or
  // not a whole number).
  bool ajouter();
  // Makes the form again from the item as it is now.
  void rebuild();

  static QString priceTextOf(const Equipement& item);

 private:
  void build();

  Observable<Equipement>& item_;
  OnAdd onAdd_;
  std::optional<std::int64_t> builtFor_;
  QPointer<QWidget> form_;
  XTextFieldText* name_ = nullptr;
  XTextFieldText* price_ = nullptr;
  XTextFieldText* reference_ = nullptr;
  XTextFieldText* quantity_ = nullptr;
};

}  // namespace zelvora
