#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "domain/models/fourniseur.h"
#include "presentation/core/components/form_fields.h"

namespace zelvora {

class PhotoField;
class XButton;

// The supplier form: photo, name, phone or e-mail, address. It edits its own
// copy of the supplier it was given, so that leaving without saving changes
// nothing else; "Enregistre" validates, uploads a picked photo into "profil",
// then hands the edited copy to `onSave` and forgets the pick.
// A role without "/fournisseur/create" gets the no-permission view instead.
class FournisseurCardAdd : public QWidget {
  Q_OBJECT

 public:
  using Save = std::function<void(std::shared_ptr<Fourniseur>)>;

  FournisseurCardAdd(std::shared_ptr<Fourniseur> fournisseur, Save onSave,
                     QWidget* parent = nullptr);

  // The supplier being edited (the form's copy).
  const std::shared_ptr<Fourniseur>& fournisseur() const { return fournisseur_; }
  bool allowed() const { return !fields_.empty(); }
  PhotoField* photo() const { return photo_; }
  // "nom", "phone", "adresse"; null without the right.
  XTextFieldText* field(std::string_view key) const { return fields_.field(key); }
  XButton* saveButton() const { return save_; }

  QCoro::Task<> save();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<Fourniseur> fournisseur_;
  Save onSave_;
  PhotoField* photo_ = nullptr;
  FormFields fields_;
  XButton* save_ = nullptr;
};

}  // namespace zelvora
