/*
 * Builds the expense form on its own copy of an expense and passes that expense to the save
 * callback when the text fields are valid. `build` adds the controls in display order, each tied
 * to one part of the copy. Two rules link them: choosing a type also moves the recurrence, and the
 * requester picker may not replace a stored requester by falling back. If the role gate gives no
 * column, no control is made and `submit` does nothing.
 */
#include "presentation/core/components/depense_card_add.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/log.h"
#include "core/service_locator.h"
#include "domain/models/console_text.h"
#include "infrastructure/navigation/routes.h"
#include "infrastructure/session/session_view.h"
#include "presentation/core/components/form_parts.h"
#include "presentation/core/select_user_account.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"

namespace zelvora {


// `storedRequester_` is read from `depense_`, so `depense_` must be declared before it: members
// are initialised in declaration order. It keeps the requester as it was on opening, whatever is
// picked later.
DepenseCardAdd::DepenseCardAdd(std::shared_ptr<Depense> depense, Save onSave, QWidget* parent)
    : QWidget(parent),
      depense_(std::make_shared<Depense>(depense ? *depense : Depense{})),
      onSave_(std::move(onSave)),
      storedRequester_(depense_->neededByAccountId) {
  setObjectName(QStringLiteral("DepenseCardAdd"));
  build();
}

void DepenseCardAdd::build() {
  QVBoxLayout* column = form_parts::gatedColumn(this, "/depenses/create", 10, 10);
  if (column == nullptr) return;
  // The callbacks hold this shared pointer, which keeps the record alive for as long as they
  // exist.
  const std::shared_ptr<Depense> d = depense_;

  const auto record = [d]() -> Depense& { return *d; };
  fields_.add(column,
              std::vector<FieldDef<Depense>>{
                  {.key = "objectif",
                   .label = QStringLiteral("Objectif"),
                   .member = &Depense::label,
                   .validator = form_parts::notBlank(QStringLiteral("L'objectif est requis")),
                   .look = FieldLook::grey,
                   .checkAsTyped = true},
                  {.key = "commentaire",
                   .label = QStringLiteral("Dite pourquoi"),
                   .member = &Depense::commentaire,
                   .look = FieldLook::grey,
                   .maxLines = 2}},
              record);

  type_ = form_parts::captionedChoice<DepenseType>(
      column, this, "depenseType", QStringLiteral("Type de depense:"),
      form_parts::enumItems<DepenseType>(), d->depenseType.value_or(DepenseType::OTHER),
      [this, d](const DepenseType& type) {
        d->depenseType = type;
        // A type brings the monthly recurrence, which the user may change after.
        if (recurrence_) recurrence_->choose(recurrence_->indexOf(RecurrencePeriod::MENSUELLE));
      });

  column->addWidget(form_parts::caption(QStringLiteral("Demande par:"), this));
  requester_ = form_parts::userPicker(
      [this, d](const UserAccount& user) {
        // An edit keeps its stored requester when the picker only falls back
        // to the signed-in user because that account is not in its list.
        const bool chosen = requester_ != nullptr && requester_->hasChoice();
        // With requester 7 stored, a fallback to user 3 is ignored and 7 stays; a real choice of 3
        // passes. A report of user 7 also passes and refreshes the embedded copy. Without a stored
        // requester the fallback is accepted. A picker still under construction counts as no
        // choice.
        if (!chosen && storedRequester_ && user.id != storedRequester_) return;
        d->neededBy = std::make_shared<UserAccountEmbedded>(
            record::fromMap<UserAccountEmbedded>(record::toMap(user)));
        d->neededByAccountId = user.id;
        logLine("SelectUserAccount " + consoleText(user));
      },
      d->neededByAccountId, this);
  column->addWidget(requester_);

  // Added to the same `fields_` as the first group, so one `validate` covers both; they are split
  // because the type and the requester sit between them.
  fields_.add(
      column,
      std::vector<FieldDef<Depense>>{
          {.key = "sommeDepense",
           .label = QStringLiteral("Somme voulue"),
           .member = &Depense::sommeDepense,
           .kind = FieldKind::amount,
           .keyboard = KeyboardType::numberDecimal,
           .validator = form_parts::notBlank(QStringLiteral("La somme a depenser est requise")),
           .look = FieldLook::grey,
           .suffix = &form_parts::currencySuffix,
           .checkAsTyped = true}},
      record);

  recurrence_ = form_parts::captionedChoice<RecurrencePeriod>(
      column, this, "recurrencePeriod", QStringLiteral("Récurrence de la dépense:"),
      form_parts::enumItems<RecurrencePeriod>(),
      d->recurrencePeriod.value_or(RecurrencePeriod::AUCUNE),
      [d](const RecurrencePeriod& period) { d->recurrencePeriod = period; });

  save_ = XButton::primaryFull([this] { submit(); }, QStringLiteral("Terminer"),
                               {.background = QColor(0x13, 0x13, 0x13),
                                .borderColor = QColor(0x13, 0x13, 0x13),
                                .height = 44,
                                .textColor = QColor(0xFD, 0xFD, 0xFE)});
  save_->setObjectName(QStringLiteral("terminer"));
  save_->runsSaves();
  column->addWidget(save_);
  column->addStretch();
  form_parts::letSqueeze(this);
}

void DepenseCardAdd::submit() {
  // Null when `build` stopped at the role gate.
  if (!save_) return;
  // Covers the text fields only; the type, requester and recurrence are passed on as they stand.
  if (!fields_.validate()) return;
  if (onSave_) onSave_(*depense_);
}

}  // namespace zelvora
