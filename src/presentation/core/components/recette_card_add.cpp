/*
 * Builds the form that fills in a cash receipt and passes it to a save callback. The inputs write
 * into one shared Facture as the user works, so submit() has nothing to collect: it validates the
 * fields and hands over that same object. When gatedColumn gives no column, the constructor stops
 * early and the picker, the drop-down and the button stay null.
 */
#include "presentation/core/components/recette_card_add.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/service_locator.h"
#include "infrastructure/navigation/routes.h"
#include "infrastructure/session/session_view.h"
#include "presentation/core/components/form_parts.h"
#include "presentation/core/select_user_account.h"
#include "presentation/core/user_list_source.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"

namespace zelvora {

namespace {

// The keys are used again by fill() in the constructor and by callers of field(), so a renamed key
// has to change there too. Only "somme" has a validator, so it alone states a required value.
std::vector<FieldDef<Facture>> recetteFieldDefs() {
  return {{.key = "description",
           .label = QStringLiteral("Déscription de la recette"),
           .member = &Facture::recetteDescription,
           .look = FieldLook::grey,
           .maxLines = 2},
          {.key = "somme",
           .label = QStringLiteral("Somme versé"),
           .member = &Facture::montantTotal,
           .kind = FieldKind::amount,
           .keyboard = KeyboardType::number,
           .validator = form_parts::notBlank(QStringLiteral("La somme de la recette est requise")),
           .look = FieldLook::grey,
           .suffix = &form_parts::currencySuffix,
           .checkAsTyped = true},
          // An emptied field means nothing is missing.
          {.key = "manquant",
           .label = QStringLiteral("Manquant"),
           .member = &Facture::remise,
           .kind = FieldKind::amountOrZero,
           .keyboard = KeyboardType::number,
           .look = FieldLook::grey,
           .suffix = &form_parts::currencySuffix}};
}

}  // namespace

// A null recette is replaced by a new one, so the callbacks below can dereference it without a
// check.
RecetteCardAdd::RecetteCardAdd(std::shared_ptr<Facture> recette, Save onSave, QWidget* parent)
    : QWidget(parent),
      recette_(recette ? std::move(recette) : std::make_shared<Facture>()),
      onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("RecetteCardAdd"));
  QVBoxLayout* column = form_parts::gatedColumn(this, "/factures/create", 10, 10);
  if (column == nullptr) return;
  // The callbacks capture this shared_ptr by value, which keeps the receipt alive for as long as
  // they exist.
  const std::shared_ptr<Facture> r = recette_;

  column->addWidget(form_parts::caption(QStringLiteral("Deposé par:"), this));
  // The picker reports the account it shows at once: a receipt saved without
  // touching it carries the signed-in user.
  depositaire_ = form_parts::userPicker(
      [r](const UserAccount& user) {
        auto embedded = std::make_shared<UserAccountEmbedded>(
            record::fromMap<UserAccountEmbedded>(record::toMap(user)));
        // The conversion goes through the account's map form, so the credentials are cleared
        // before the copy is attached; otherwise they would travel with the receipt.
        embedded->password.reset();
        embedded->accessToken.reset();
        embedded->refreshToken.reset();
        r->depositaire = embedded;
        // Set together with depositaire, so that the id and the embedded person name the same
        // account.
        r->depositaireId = user.id;
      },
      r->depositaireId, this);
  column->addWidget(depositaire_);

  fields_.add(column, recetteFieldDefs(), [r]() -> Facture& { return *r; });

  payement_ = form_parts::captionedChoice<PayementType>(
      column, this, "payementType", QStringLiteral("Mode de paiement:"),
      form_parts::enumItems<PayementType>(), r->payementType.value_or(PayementType::ESPECE),
      [this, r](const PayementType& type) {
        r->payementType = type;
        // Drawn again from the receipt: the amounts show with two decimals.
        fields_.fill({"somme", "manquant"});
      });

  auto* row = new QHBoxLayout();
  row->addStretch(1);
  save_ = XButton::secondary([this] { submit(); }, QStringLiteral("Enregistrer"), {.width = 150});
  save_->setObjectName(QStringLiteral("enregistrer"));
  save_->runsSaves();
  row->addWidget(save_);
  column->addLayout(row);
  column->addStretch();
  form_parts::letSqueeze(this, save_);
}

// Does nothing when the form was never built, as save_ is null then. onSave_ receives the live
// receipt by reference, so whatever it changes is also seen through recette().
void RecetteCardAdd::submit() {
  if (!save_) return;
  if (!fields_.validate()) return;
  if (onSave_) onSave_(*recette_);
}

}  // namespace zelvora
