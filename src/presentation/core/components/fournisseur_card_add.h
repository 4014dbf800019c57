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

// The supplier form: photo, name, phone or e-mail, address. Changes go
// straight into the supplier; "Enregistre" validates, uploads a picked photo
// into "profil", then hands the supplier to `onSave` and forgets the pick.
// A role without "/fournisseur/create" gets the no-permission view instead.
class FournisseurCardAdd : public QWidget {
  Q_OBJECT

 public:
  using Save = std::function<void(std::shared_ptr<Fourniseur>)>;
  using Edited = std::function<void(const Fourniseur&)>;

  FournisseurCardAdd(std::shared_ptr<Fourniseur> fournisseur, Save onSave, Edited onEdited = {},
                     QWidget* parent = nullptr);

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
  void edited();

  std::shared_ptr<Fourniseur> fournisseur_;
  Save onSave_;
  Edited onEdited_;
  PhotoField* photo_ = nullptr;
  FormFields fields_;
  XButton* save_ = nullptr;
};

}  // namespace zelvora
