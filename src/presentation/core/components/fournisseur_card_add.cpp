/*
 * Builds the supplier form and runs its save. The fields write into the form's own record, and the
 * save button starts save(), which checks the right and the fields before
 * form_parts::saveWithPhoto uploads the picture and calls the callback. Whether the role may use
 * the form is not stored apart: a form without fields is one that is not allowed.
 */
#include "presentation/core/components/fournisseur_card_add.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/translation_store.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/components/contact_rules.h"
#include "presentation/core/components/form_parts.h"
#include "presentation/core/components/photo_field.h"
#include "presentation/core/submit_on_enter.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/widget_text.h"

namespace zelvora {
namespace {

// Ties each text of the form to a member of the record; the key is the name by which field() finds
// it again.
std::vector<FieldDef<Fourniseur>> fournisseurFieldDefs() {
  return {{.key = "nom",
           .label = trText("Nom du fournisseur"),
           .member = &Fourniseur::nom,
           .keyboard = KeyboardType::name,
           .validator = form_parts::required(QStringLiteral("Le nom du fournisseur est requis"))},
          {.key = "phone",
           .label = trText("Numero ou email du fournisseur"),
           .member = &Fourniseur::phone,
           .keyboard = KeyboardType::phone,
           .validator = &contact_rules::fournisseurPhone},
          {.key = "adresse",
           .label = trText("Adresse du fournisseur"),
           .member = &Fourniseur::adresse,
           .keyboard = KeyboardType::streetAddress,
           .validator =
               form_parts::required(QStringLiteral("L'adresse du fournisseur est requis"))}};
}

}  // namespace

// A null supplier starts a blank one. The copy is shared so that a running save can keep hold of
// it even if the form is destroyed.
FournisseurCardAdd::FournisseurCardAdd(std::shared_ptr<Fourniseur> fournisseur, Save onSave,
                                       QWidget* parent)
    : QWidget(parent),
      fournisseur_(std::make_shared<Fourniseur>(fournisseur ? *fournisseur : Fourniseur{})),
      onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("FournisseurCardAdd"));
  QVBoxLayout* column = form_parts::gatedColumn(this, "/fournisseur/create", 15, 0);
  // Leaving here keeps photo_ and save_ null and fields_ empty, which is what makes allowed()
  // false.
  if (column == nullptr) return;
  // Looks the record up through the form at each call, so it is valid only while the form lives.
  const auto record = [this]() -> Fourniseur& { return *fournisseur_; };
  photo_ = new PhotoField(textOrEmpty(fournisseur_->profileImage), QColor(0xE1, 0xE1, 0xE4), this);
  column->addWidget(photo_, 0, Qt::AlignHCenter);

  fields_.add(column, fournisseurFieldDefs(), record);

  save_ = form_parts::saveButton(this, column,
                                 [this] { startDetached(save(), "FournisseurCardAdd save"); });
}

QCoro::Task<> FournisseurCardAdd::save() {
  // save() is public and can be called without the button, so the right is tested again here.
  if (!allowed() || !fields_.validate()) co_return;
  QCoro::Task<bool> saved =
      form_parts::saveWithPhoto(this, photo_, fournisseur_, onSave_, "FournisseurCardAdd");
  // The form may be gone once the upload ends, so nothing after this wait may touch its members.
  co_await saved;
}

void FournisseurCardAdd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  form_parts::paintFormBackground(this, p);
}

}  // namespace zelvora
