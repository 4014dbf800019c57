/*
 * The form for a new or edited service, used by both the form page and the side panel. It works on
 * its own copy, record_, which load replaces whenever the bound source changes; save hands that
 * copy to the callback and leaves the source alone. A FormGate decides whether the fields may be
 * shown. Choosing a billing mode builds all the fields again from record_, so anything to be kept
 * must be in it by then.
 */
#include "presentation/gestion_services/widgets/services_card_add.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "domain/providers/session_state.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/components/form_gate.h"
#include "presentation/core/components/form_parts.h"
#include "presentation/core/unsaved_input.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_drop_down_simple.h"
#include "presentation/core/x_text_field_text.h"

namespace zelvora {

namespace {

// Makes a new label on each call, as every build of the fields needs its own.
QWidget* serviceCurrencyLabel() {
  auto* currency = new QLabel(form_parts::structureCurrency());
  currency->setObjectName(QStringLiteral("serviceCurrency"));
  return currency;
}

// A text that is no number leaves the last cost that was one.
std::vector<FieldDef<Equipement>> serviceFieldDefs() {
  // The name and the cost must not be blank; the description has no validator and may stay empty.
  return {{.key = "serviceName",
           .label = QStringLiteral("Nom du service"),
           .member = &Equipement::name,
           .validator = form_parts::notBlank(QStringLiteral("Le nom est requis")),
           .look = FieldLook::greyOnWhite},
          {.key = "serviceDescription",
           .label = QStringLiteral("Description du services"),
           .member = &Equipement::description,
           .look = FieldLook::greyOnWhite,
           .maxLines = 5},
          {.key = "serviceCost",
           .label = QStringLiteral("Cout du service"),
           .member = &Equipement::prix,
           .kind = FieldKind::price,
           .keyboard = KeyboardType::number,
           .validator = form_parts::notBlank(QStringLiteral("Le cout du service est requis")),
           .look = FieldLook::greyOnWhite,
           .suffix = &serviceCurrencyLabel}};
}

}  // namespace

ServicesCardAdd::ServicesCardAdd(Observable<Equipement>& source, OnSave onSave, QWidget* parent)
    : QWidget(parent), onSave_(std::move(onSave)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Created before the source is bound, because load uses the gate.
  gate_ = new FormGate;
  column->addWidget(gate_);
  source.bind(this, [this](const Equipement& service) { load(service); });
}

bool ServicesCardAdd::showsBrokenLink() const { return gate_->showsBrokenLink(); }

// Replaces whatever was being typed. The controller relies on this after a save: it puts an empty
// service in the holder, and the form starts afresh.
void ServicesCardAdd::load(const Equipement& service) {
  record_ = service;
  // The code's record: nothing of the user's in it yet.
  unsaved_input::setHeld(this, false);
  // Without the gate's consent no fields are built, and save then has nothing to send.
  if (gate_->check("/services/create")) buildFields();
}

// Every build starts the fields from the record as it is now.
void ServicesCardAdd::buildFields() {
  auto* fields = new QWidget;
  auto* v = new QVBoxLayout(fields);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(10);

  // Dropped before the new ones are added, so that validation does not reach fields of an earlier
  // build.
  fields_.clear();
  // Hands out record_ by reference, so the fields work on the form's own copy.
  fields_.add(v, serviceFieldDefs(), [this]() -> Equipement& { return record_; });

  auto* caption = new QLabel(QStringLiteral("Mode de facturation de service:"));
  caption->setWordWrap(true);
  v->addWidget(caption);
  rangeType_ = new XDropDownSimple<ServiceRangeType>(
      form_parts::enumItems<ServiceRangeType>(),
      record_.serviceRangeType.value_or(ServiceRangeType::MAIN_OEUVRE_GLOBALE),
      [this](const ServiceRangeType& chosen) {
        // Stored before the rebuild, which reads the billing mode to show from record_. The
        // rebuild is tied to this form, so it is dropped if the form is destroyed first.
        record_.serviceRangeType = chosen;
        // The fields built again show what was typed as the code's text: the
        // form itself holds it, and the choice.
        if (unsaved_input::heldIn(this)) unsaved_input::setHeld(this, true);
        // Built again once the drop-down has finished with its choice.
        QTimer::singleShot(0, this, [this] { buildFields(); });
      });
  rangeType_->setObjectName(QStringLiteral("serviceRangeType"));
  v->addWidget(rangeType_);

  save_ = XButton::secondary([this] { save(); }, QStringLiteral("Enregistre"), {.width = 120});
  save_->setObjectName(QStringLiteral("serviceSave"));
  save_->runsSaves();
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(save_);
  v->addLayout(row);

  // Handed over once complete, so the gate receives the whole set of fields in one step.
  gate_->setFields(fields);
}

// Passes the record on only when the link is good, the fields exist and all of them are valid. A
// blank name, for example, stops here and the callback is not called.
void ServicesCardAdd::save() {
  if (showsBrokenLink() || !gate_->fields()) return;
  if (!fields_.validate()) return;
  if (onSave_) onSave_(record_);
}

}  // namespace zelvora
