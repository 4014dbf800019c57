#include "presentation/gestion_services/widgets/services_card_add.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "domain/providers/session_state.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/components/form_gate.h"
#include "presentation/core/components/form_parts.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_drop_down_simple.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/palette.h"

namespace zelvora {

using palette::kBorder;
using palette::kDark;

ServicesCardAdd::ServicesCardAdd(Observable<Equipement>& source, OnSave onSave, QWidget* parent)
    : QWidget(parent), onSave_(std::move(onSave)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  gate_ = new FormGate;
  column->addWidget(gate_);
  source.bind(this, [this](const Equipement& service) { load(service); });
}

bool ServicesCardAdd::showsBrokenLink() const { return gate_->showsBrokenLink(); }

QString ServicesCardAdd::costTextOf(const Equipement& service) {
  const double prix = service.prix.value_or(0);
  return prix == 0 ? QString() : QString::number(prix, 'f', 2);
}

std::optional<double> ServicesCardAdd::costOf(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok) return std::nullopt;
  return value;
}

void ServicesCardAdd::load(const Equipement& service) {
  record_ = service;
  if (gate_->check("/services/create")) buildFields();
}

// Every build starts the fields from the record as it is now.
void ServicesCardAdd::buildFields() {
  auto* fields = new QWidget;
  auto* v = new QVBoxLayout(fields);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(10);

  name_ = XTextFieldText::borderGris(
      kBorder, Qt::white, QStringLiteral("Nom du service"),
      [this](const QString& text) { record_.name = text.toStdString(); }, kDark,
      {.initialValue = QString::fromStdString(record_.name.value_or("")),
       .validator = form_parts::notBlank(QStringLiteral("Le nom est requis"))});
  name_->setObjectName(QStringLiteral("serviceName"));
  v->addWidget(name_);

  description_ = XTextFieldText::borderGris(
      kBorder, Qt::white, QStringLiteral("Description du services"),
      [this](const QString& text) { record_.description = text.toStdString(); }, kDark,
      {.initialValue = QString::fromStdString(record_.description.value_or("")),
       .maxLines = 5});
  description_->setObjectName(QStringLiteral("serviceDescription"));
  v->addWidget(description_);

  auto* currency = new QLabel(form_parts::structureCurrency());
  currency->setObjectName(QStringLiteral("serviceCurrency"));
  cost_ = XTextFieldText::borderGris(
      kBorder, Qt::white, QStringLiteral("Cout du service"),
      [this](const QString& text) {
        // A text that is no number leaves the last cost that was one.
        if (const auto value = costOf(text)) record_.prix = *value;
      },
      kDark,
      {.initialValue = costTextOf(record_),
       .keyboardType = KeyboardType::number,
       .suffixIcon = currency,
       .validator = form_parts::notBlank(QStringLiteral("Le cout du service est requis"))});
  cost_->setObjectName(QStringLiteral("serviceCost"));
  v->addWidget(cost_);

  auto* caption = new QLabel(QStringLiteral("Mode de facturation de service:"));
  caption->setWordWrap(true);
  v->addWidget(caption);
  std::vector<DropDownItem<ServiceRangeType>> items;
  using Traits = EnumTraits<ServiceRangeType>;
  for (std::size_t i = 0; i < Traits::names.size(); ++i) {
    items.push_back(DropDownItem<ServiceRangeType>::text(
        static_cast<ServiceRangeType>(i), QString::fromUtf8(Traits::labels[i].data(),
                                                            static_cast<qsizetype>(Traits::labels[i].size()))));
  }
  rangeType_ = new XDropDownSimple<ServiceRangeType>(
      std::move(items), record_.serviceRangeType.value_or(ServiceRangeType::MAIN_OEUVRE_GLOBALE),
      [this](const ServiceRangeType& chosen) {
        record_.serviceRangeType = chosen;
        // Built again once the drop-down has finished with its choice.
        QTimer::singleShot(0, this, [this] { buildFields(); });
      });
  rangeType_->setObjectName(QStringLiteral("serviceRangeType"));
  v->addWidget(rangeType_);

  save_ = XButton::secondary([this] { save(); }, QStringLiteral("Enregistre"), {.width = 120});
  save_->setObjectName(QStringLiteral("serviceSave"));
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(save_);
  v->addLayout(row);

  gate_->setFields(fields);
}

void ServicesCardAdd::save() {
  if (showsBrokenLink() || !gate_->fields()) return;
  if (!XTextFieldText::validateAll(gate_->fields())) return;
  if (onSave_) onSave_(record_);
}

}  // namespace zelvora
