#pragma once

#include <QBoxLayout>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/record/enumeration.h"
#include "domain/models/user_account.h"
#include "presentation/core/components/photo_field.h"
#include "presentation/core/keyboard_type.h"
#include "presentation/core/save_hold.h"
#include "presentation/core/widget_text.h"
#include "presentation/core/x_drop_down_base.h"
#include "presentation/core/x_drop_down_simple.h"
#include "presentation/core/x_text_field_text.h"

class QLabel;
class QPainter;
class QVBoxLayout;

namespace zelvora {
class XButton;
class SelectUserAccount;
}  // namespace zelvora

// The pieces the record forms share: the column a route gates, fields bound
// to a record's texts, captions, enumeration drop-downs, the accounts picker,
// the currency suffix and the photo's upload. A form builds its column from
// them top to bottom and validates with XTextFieldText::validateAll.
namespace zelvora::form_parts {

// The column of a form that `route` gates (Routes::roleController): `margin`
// around its fields, 12 between them. When the user may not open the route
// the broken-link view alone fills it, `brokenMargin` around, and the result
// is null: the form builds nothing more.
QVBoxLayout* gatedColumn(QWidget* form, std::string_view route, int margin, int brokenMargin);

// A bordered field showing `initial` (one line unless `maxLines` says more),
// `suffix` at its end; each edit runs `onChanged` and, once the user has
// typed, the field's own rule.
XTextFieldText* field(const QString& label, const QString& initial,
                      std::function<void(const QString&)> onChanged, KeyboardType keyboard,
                      TextFieldValidator validator = {}, bool obscure = false,
                      QWidget* suffix = nullptr, int maxLines = 1);

// A required text's rule: `message` while the text is empty.
TextFieldValidator required(QString message);
// The same where blanks alone count as empty.
TextFieldValidator notBlank(QString message);

// A whole number typed as digits only; nothing for any other text or one
// too large.
std::optional<std::int64_t> wholeNumber(const QString& text);

// A bold caption over a field (13 pixels, wrapped).
QLabel* caption(const QString& text, QWidget* parent);
// The label over a drop-down of the contact forms (14 pixels, medium).
QLabel* choiceLabel(const QString& text, QWidget* parent);

// Drop-down entries of `values`, each labelled with its enumeration label.
template <class E>
std::vector<DropDownItem<E>> enumItems(std::initializer_list<E> values) {
  std::vector<DropDownItem<E>> items;
  for (const E value : values) items.push_back(DropDownItem<E>::text(value, labelOf(value)));
  return items;
}
// The same for every value of E, in declaration order.
template <class E>
std::vector<DropDownItem<E>> enumItems() {
  std::vector<DropDownItem<E>> items;
  for (const E value : enumValues<E>()) {
    items.push_back(DropDownItem<E>::text(value, labelOf(value)));
  }
  return items;
}

// A drop-down named `name` of `items` showing `initial`, under `label` (14
// pixels, medium) at the end of `column`; `onChosen` takes each choice.
template <class E>
XDropDownSimple<E>* labelledChoice(QBoxLayout* column, QWidget* form, const char* name,
                                   const QString& label, std::vector<DropDownItem<E>> items,
                                   E initial, std::function<void(const E&)> onChosen) {
  auto* row = new QVBoxLayout;
  row->addWidget(choiceLabel(label, form));
  auto* choice = new XDropDownSimple<E>(std::move(items), initial, std::move(onChosen));
  choice->setObjectName(QString::fromLatin1(name));
  row->addWidget(choice);
  column->addLayout(row);
  return choice;
}
// The same under a `caption`, straight in `column`.
template <class E>
XDropDownSimple<E>* captionedChoice(QBoxLayout* column, QWidget* form, const char* name,
                                    const QString& text, std::vector<DropDownItem<E>> items,
                                    E initial, std::function<void(const E&)> onChosen) {
  column->addWidget(caption(text, form));
  auto* choice = new XDropDownSimple<E>(std::move(items), initial, std::move(onChosen), {}, form);
  choice->setObjectName(QString::fromLatin1(name));
  column->addWidget(choice);
  return choice;
}

// A picker of the structure's accounts showing `preselected` (else the
// signed-in user); the picker is built again once the accounts are loaded,
// as the shell's list changes in place without telling its readers.
SelectUserAccount* userPicker(std::function<void(const UserAccount&)> onChosen,
                              std::optional<std::int64_t> preselected, QWidget* parent);

// The session's currency code, as a field's suffix.
QLabel* currencySuffix();
// The current structure's currency code; "XFA" when it has none.
QString structureCurrency();

// A narrow side panel squeezes the form's parts rather than cutting them
// (all but `except`).
void letSqueeze(QWidget* form, const QWidget* except = nullptr);

// The upload of a form's new photo before its record is saved.
struct PhotoUpload {
  bool ok = false;                     // false: nothing may be saved
  std::optional<std::string> address;  // none when the photo did not change
};
// Uploads the photo `photo` holds, if new. A failure is logged under `who`
// and told by an error toast (the main client has told a failed request
// already; a second toast is dropped, a refused file is told here).
QCoro::Task<PhotoUpload> uploadPhoto(QPointer<PhotoField> photo, std::string who);

// The save of a form with a photo: uploads the photo `photo` holds, if new,
// into the record's `profileImage`, forgets the pick and hands the record to
// `onSave`, whose save holds the button that started this one (SaveHold).
// False when nothing was saved: the upload failed or `form` went meanwhile.
template <class Record>
QCoro::Task<bool> saveWithPhoto(QPointer<QWidget> form, QPointer<PhotoField> photo,
                                std::shared_ptr<Record> record,
                                std::function<void(std::shared_ptr<Record>)> onSave,
                                std::string who) {
  const SaveHold hold = SaveHold::current();
  // Nothing is saved when the picture could not go.
  QCoro::Task<PhotoUpload> upload = uploadPhoto(photo, std::move(who));
  const PhotoUpload sent = co_await upload;
  if (!sent.ok || !form) co_return false;
  if (sent.address) record->profileImage = *sent.address;
  // The picture went into this record; the next one starts without it.
  if (photo) photo->clear();
  const SaveHold::Resume saving(hold);
  if (onSave) onSave(record);
  co_return true;
}

// "Enregistre" (named "save") at the right of `column`, then the stretch;
// Enter in `form` presses it. It runs one save at a time (XButton::runsSaves).
XButton* saveButton(QWidget* form, QVBoxLayout* column, std::function<void()> onSave);

// The forms' background: light grey with rounded corners on a desktop,
// nothing on a phone.
void paintFormBackground(QWidget* form, QPainter& p);

// A bold section title.
QWidget* title(const QString& text);

}  // namespace zelvora::form_parts
