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
#include "presentation/core/palette.h"

namespace zelvora {

using palette::kBorder;
using palette::kDark;
namespace {

QString amountText(const std::optional<double>& v) { return QString::number(v.value_or(0), 'f', 2); }

}  // namespace

RecetteCardAdd::RecetteCardAdd(std::shared_ptr<Facture> recette, Save onSave, QWidget* parent)
    : QWidget(parent),
      recette_(recette ? std::move(recette) : std::make_shared<Facture>()),
      onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("RecetteCardAdd"));
  QVBoxLayout* column = form_parts::gatedColumn(this, "/factures/create", 10, 10);
  if (column == nullptr) return;
  const std::shared_ptr<Facture> r = recette_;

  column->addWidget(form_parts::caption(QStringLiteral("Deposé par:"), this));
  // The picker reports the account it shows at once: a receipt saved without
  // touching it carries the signed-in user.
  depositaire_ = form_parts::userPicker(
      [r](const UserAccount& user) {
        auto embedded = std::make_shared<UserAccountEmbedded>(
            record::fromMap<UserAccountEmbedded>(record::toMap(user)));
        embedded->password.reset();
        embedded->accessToken.reset();
        embedded->refreshToken.reset();
        r->depositaire = embedded;
        r->depositaireId = user.id;
      },
      r->depositaireId, this);
  column->addWidget(depositaire_);

  description_ = XTextFieldText::borderGris(
      kBorder, std::nullopt, QStringLiteral("Déscription de la recette"),
      [r](const QString& text) { r->recetteDescription = text.toStdString(); }, kDark,
      {.initialValue = QString::fromStdString(r->recetteDescription.value_or("")),
       .maxLines = 2});
  description_->setObjectName(QStringLiteral("description"));
  column->addWidget(description_);

  somme_ = XTextFieldText::borderGris(
      kBorder, std::nullopt, QStringLiteral("Somme versé"),
      [this, r](const QString& text) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (ok) r->montantTotal = value;
        if (somme_) somme_->validate();
      },
      kDark,
      {.initialValue = amountText(r->montantTotal),
       .keyboardType = KeyboardType::number,
       .maxLines = 1,
       .suffixIcon = form_parts::currencySuffix(),
       .validator = form_parts::notBlank(QStringLiteral("La somme de la recette est requise"))});
  somme_->setObjectName(QStringLiteral("somme"));
  column->addWidget(somme_);

  manquant_ = XTextFieldText::borderGris(
      kBorder, std::nullopt, QStringLiteral("Manquant"),
      [r](const QString& text) {
        // An emptied field means nothing is missing.
        if (text.trimmed().isEmpty()) {
          r->remise = 0.0;
          return;
        }
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (ok) r->remise = value;
      },
      kDark,
      {.initialValue = amountText(r->remise),
       .keyboardType = KeyboardType::number,
       .maxLines = 1,
       .suffixIcon = form_parts::currencySuffix()});
  manquant_->setObjectName(QStringLiteral("manquant"));
  column->addWidget(manquant_);

  column->addWidget(form_parts::caption(QStringLiteral("Mode de paiement:"), this));
  payement_ = new XDropDownSimple<PayementType>(
      form_parts::enumItems<PayementType>(), r->payementType.value_or(PayementType::ESPECE),
      [this, r](const PayementType& type) {
        r->payementType = type;
        // Drawn again from the receipt: the amounts show with two decimals.
        if (somme_) somme_->setText(amountText(r->montantTotal));
        if (manquant_) manquant_->setText(amountText(r->remise));
      },
      {}, this);
  payement_->setObjectName(QStringLiteral("payementType"));
  column->addWidget(payement_);

  auto* row = new QHBoxLayout();
  row->addStretch(1);
  save_ = XButton::secondary([this] { submit(); }, QStringLiteral("Enregistrer"), {.width = 150});
  save_->setObjectName(QStringLiteral("enregistrer"));
  row->addWidget(save_);
  column->addLayout(row);
  column->addStretch();
  form_parts::letSqueeze(this, save_);
}

void RecetteCardAdd::submit() {
  if (!save_) return;
  if (!XTextFieldText::validateAll(this)) return;
  if (onSave_) onSave_(*recette_);
}

}  // namespace zelvora
