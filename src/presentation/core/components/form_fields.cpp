/*
 * Turns record values into field text and back, and builds and reaches the fields of a form. The
 * header's add() passes the text from fieldText to make(), along with a callback that hands each
 * change to readFieldText, which sets the member. The member's type picks the overload, and the
 * FieldKind then settles what an empty or unreadable text means. fill() refreshes the fields later
 * by running the closure kept in each entry.
 */
#include "presentation/core/components/form_fields.h"

#include <QLineEdit>

#include "domain/prices/price_rules.h"
#include "presentation/core/components/form_parts.h"
#include "presentation/core/line_input.h"
#include "presentation/core/palette.h"
#include "presentation/core/print_price.h"

namespace zelvora {

QString fieldText(FieldKind kind, const std::optional<std::string>& value) {
  if (kind == FieldKind::secret) return QString();
  return QString::fromStdString(value.value_or(""));
}

QString fieldText(FieldKind kind, const std::optional<double>& value) {
  const double shown = value.value_or(0);
  // An unset amount and a zero one are the same from here on; price leaves the field empty for
  // both, while the other kinds write the zero out.
  if (kind == FieldKind::price && shown == 0) return QString();
  return plainAmount(shown);
}

QString fieldText(FieldKind, const std::optional<std::int64_t>& value) {
  return value ? QString::number(*value) : QString();
}

void readFieldText(FieldKind kind, const QString& text, std::optional<std::string>& value) {
  if (kind == FieldKind::secret && text.isEmpty()) {
    value.reset();
    return;
  }
  // An emptied plain text stores an empty string, not an unset member.
  value = text.toStdString();
}

void readFieldText(FieldKind kind, const QString& text, std::optional<double>& value) {
  // The text read whole, never an earlier one: a text that is no number (an
  // emptied field, a lone point) holds no amount, zero for amount-or-zero.
  const std::optional<double> typed = decimalOf(text);
  if (!typed) {
    value = kind == FieldKind::amountOrZero ? std::optional(0.0) : std::nullopt;
    return;
  }
  // An amount of money is kept to the cent, as the field writes it.
  value = kind == FieldKind::price ? *typed : price::cents(*typed);
}

void readFieldText(FieldKind, const QString& text, std::optional<std::int64_t>& value) {
  value = wholeOf(text);
}

XTextFieldText* FormFields::make(Look look, const QString& initial,
                                 std::function<void(const QString&)> write) {
  XTextFieldText* field = nullptr;
  if (look.look == FieldLook::outlined) {
    field = form_parts::field(look.label, initial, std::move(write), look.keyboard,
                              std::move(look.validator), look.obscure,
                              look.suffix ? look.suffix() : nullptr, look.maxLines);
  } else {
    const std::optional<QColor> fill =
        look.look == FieldLook::greyOnWhite ? std::optional<QColor>(Qt::white) : std::nullopt;
    field = XTextFieldText::borderGris(palette::kBorder, fill, look.label, std::move(write),
                                       palette::kDark,
                                       {.initialValue = initial,
                                        .keyboardType = look.keyboard,
                                        .maxLines = look.maxLines,
                                        .suffixIcon = look.suffix ? look.suffix() : nullptr,
                                        .validator = std::move(look.validator)});
    // Wired in this branch only, since form_parts::field already checks the outlined look at each
    // edit. textEdited fires for the user's typing, not for text set by code.
    if (QLineEdit* line = field->lineEdit(); line && look.checkAsTyped) {
      QObject::connect(line, &QLineEdit::textEdited, field, [field] { field->validate(); });
    }
  }
  if (look.whole) field->setWholeNumber();
  field->setObjectName(QString::fromLatin1(look.key));
  return field;
}

XTextFieldText* FormFields::field(std::string_view key) const {
  for (const Entry& entry : entries_) {
    // The first entry with the key wins. Its widget is a QPointer, so a field already destroyed
    // gives null too.
    if (entry.key == key) return entry.widget;
  }
  return nullptr;
}

bool FormFields::validate() const {
  bool valid = true;
  for (const Entry& entry : entries_) {
    // No early exit: each field has to run its rule so that all the messages show at once.
    if (entry.widget && !entry.widget->validate()) valid = false;
  }
  return valid;
}

void FormFields::fill(std::initializer_list<std::string_view> keys) {
  for (const std::string_view key : keys) {
    for (const Entry& entry : entries_) {
      // shown() reads the record at this moment, not the value the field was built with. A key
      // without an entry is skipped silently.
      if (entry.key == key && entry.widget) entry.widget->setText(entry.shown());
    }
  }
}

}  // namespace zelvora
