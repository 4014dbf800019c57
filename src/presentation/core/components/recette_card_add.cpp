#include "presentation/core/components/recette_card_add.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/service_locator.h"
#include "infrastructure/navigation/routes.h"
#include "infrastructure/session/session_view.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/select_user_account.h"
#include "presentation/core/user_list_source.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/palette.h"

namespace zelvora {

using palette::kBorder;
using palette::kDark;
namespace {


QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  QFont f = label->font();
  f.setPixelSize(13);
  f.setWeight(QFont::DemiBold);
  label->setFont(f);
  label->setStyleSheet(QStringLiteral("color: #131313;"));
  return label;
}

QString amountText(const std::optional<double>& v) { return QString::number(v.value_or(0), 'f', 2); }

QLabel* currencyLabel() {
  auto* label =
      new QLabel(QString::fromStdString(SessionView::current().currencyCode().value_or("XFA")));
  label->setObjectName(QStringLiteral("currency"));
  return label;
}

// The shell's user list changes in place without telling its readers: the
// picker is built again once the accounts are loaded.
QCoro::Task<> reloadPicker(QPointer<SelectUserAccount> picker,
                           std::shared_ptr<UserListSource> source) {
  co_await source->getAllUser();
  if (picker) picker->rebuild();
}

}  // namespace

RecetteCardAdd::RecetteCardAdd(std::shared_ptr<Facture> recette, Save onSave, QWidget* parent)
    : QWidget(parent),
      recette_(recette ? std::move(recette) : std::make_shared<Facture>()),
      onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("RecetteCardAdd"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(12);
  if (!Routes::roleController("/factures/create")) {
    column->addWidget(new BrokenLink(this), 1);
    return;
  }
  const std::shared_ptr<Facture> r = recette_;

  column->addWidget(caption(QStringLiteral("Deposé par:"), this));
  const std::optional<UserAccount> me = SessionView::current().currentUser();
  const std::optional<std::int64_t> preselected =
      r->depositaireId ? r->depositaireId : (me ? me->id : std::nullopt);
  // The picker reports the account it shows at once: a receipt saved without
  // touching it carries the signed-in user.
  depositaire_ = new SelectUserAccount(
      [r](const UserAccount& user) {
        auto embedded = std::make_shared<UserAccountEmbedded>(
            record::fromMap<UserAccountEmbedded>(record::toMap(user)));
        embedded->password.reset();
        embedded->accessToken.reset();
        embedded->refreshToken.reset();
        r->depositaire = embedded;
        r->depositaireId = user.id;
      },
      preselected, UserListSource::current(), this);
  column->addWidget(depositaire_);
  if (auto source = ServiceLocator::instance().find<UserListSource>()) {
    startDetached(reloadPicker(depositaire_, std::move(source)), "SelectUserAccount getAllUser");
  }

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
       .suffixIcon = currencyLabel(),
       .validator = [](const QString& t) -> std::optional<QString> {
         if (t.trimmed().isEmpty()) return QStringLiteral("La somme de la recette est requise");
         return std::nullopt;
       }});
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
       .suffixIcon = currencyLabel()});
  manquant_->setObjectName(QStringLiteral("manquant"));
  column->addWidget(manquant_);

  column->addWidget(caption(QStringLiteral("Mode de paiement:"), this));
  std::vector<DropDownItem<PayementType>> items;
  for (const PayementType type : enumValues<PayementType>()) {
    const std::string_view label = enumLabel(type);
    items.push_back(DropDownItem<PayementType>::text(
        type, QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()))));
  }
  payement_ = new XDropDownSimple<PayementType>(
      std::move(items), r->payementType.value_or(PayementType::ESPECE),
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
  // A narrow side panel squeezes the fields rather than cutting them.
  for (QWidget* part : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (part != save_) part->setMinimumWidth(1);
  }
}

void RecetteCardAdd::submit() {
  if (!save_) return;
  if (!XTextFieldText::validateAll(this)) return;
  if (onSave_) onSave_(*recette_);
}

}  // namespace zelvora
