#pragma once

#include <QBoxLayout>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "presentation/core/keyboard_type.h"
#include "presentation/core/x_text_field_text.h"

namespace zelvora {

// How a field's text stands for its record member. A text member is `text`
// or `secret`; a decimal one `amount`, `amountOrZero` or `price`; a whole
// number `whole`. A number kind is typed on the number keyboard whatever the
// declaration says (digits and points only) and its text is read whole at
// each edit; a text that reads as no number fails the field's validation.
enum class FieldKind {
  text,          // the text as typed
  secret,        // hidden and shown empty; an emptied field clears the member
  amount,        // two decimals; a text that is no number clears the member
  amountOrZero,  // an amount whose text that is no number (emptied) means zero
  price,         // an amount shown empty when there is none or it is zero
  whole,         // digits only; any other text clears the member
};

enum class FieldLook {
  outlined,     // the record forms' field (form_parts::field), always checked as typed
  grey,         // grey outline on the page's colour
  greyOnWhite,  // grey outline on white
};

// The member of Record a field shows and writes.
template <class Record>
using FieldMember =
    std::variant<std::optional<std::string> Record::*, std::optional<double> Record::*,
                 std::optional<std::int64_t> Record::*>;

// One text field of a form, declared as data.
template <class Record>
struct FieldDef {
  const char* key;  // the field's object name, and the key the form reaches it by
  QString label;
  FieldMember<Record> member;
  FieldKind kind = FieldKind::text;
  KeyboardType keyboard = KeyboardType::text;
  TextFieldValidator validator;
  FieldLook look = FieldLook::outlined;
  int maxLines = 1;
  std::function<QWidget*()> suffix;  // builds the widget at the end of the field
  bool checkAsTyped = false;  // the rule runs at each edit, not only at the save
};

// The text a field shows for a value, and the value a typed text gives.
QString fieldText(FieldKind kind, const std::optional<std::string>& value);
QString fieldText(FieldKind kind, const std::optional<double>& value);
QString fieldText(FieldKind kind, const std::optional<std::int64_t>& value);
void readFieldText(FieldKind kind, const QString& text, std::optional<std::string>& value);
void readFieldText(FieldKind kind, const QString& text, std::optional<double>& value);
void readFieldText(FieldKind kind, const QString& text, std::optional<std::int64_t>& value);

// The text fields of a form, built from their declarations and reached by key.
// Each field starts from its member of the record and writes every change
// back into it.
class FormFields {
 public:
  // Builds `declared` in order at the end of `column`, bound to the record
  // `record()` returns; `edited` runs after each change written (when given).
  template <class Record, class Get>
  void add(QBoxLayout* column, std::vector<FieldDef<Record>> declared, Get record,
           std::function<void()> edited = {});

  // The field of `key`; null when there is none (or the form is gated).
  XTextFieldText* field(std::string_view key) const;
  bool empty() const { return entries_.empty(); }
  // Runs every field's rule, showing its message; true when all pass.
  bool validate() const;
  // Shows the record's values again in the fields of `keys`.
  void fill(std::initializer_list<std::string_view> keys);
  // Forgets the fields (before the form builds new ones).
  void clear() { entries_.clear(); }

 private:
  struct Look {
    const char* key;
    QString label;
    KeyboardType keyboard;
    TextFieldValidator validator;
    FieldLook look;
    int maxLines;
    std::function<QWidget*()> suffix;
    bool checkAsTyped;
    bool obscure;
    bool whole;  // digits only
  };
  struct Entry {
    std::string key;
    QPointer<XTextFieldText> widget;
    std::function<QString()> shown;
  };

  // Builds one field showing `initial`; `write` runs on every change.
  static XTextFieldText* make(Look look, const QString& initial,
                              std::function<void(const QString&)> write);

  std::vector<Entry> entries_;
};

template <class Record, class Get>
void FormFields::add(QBoxLayout* column, std::vector<FieldDef<Record>> declared, Get record,
                     std::function<void()> edited) {
  for (FieldDef<Record>& one : declared) {
    const FieldKind kind = one.kind;
    const FieldMember<Record> member = one.member;
    std::function<QString()> shown = [record, member, kind] {
      return std::visit([&](auto m) { return fieldText(kind, record().*m); }, member);
    };
    auto write = [record, member, kind, edited](const QString& text) {
      std::visit([&](auto m) { readFieldText(kind, text, record().*m); }, member);
      if (edited) edited();
    };
    const bool number = kind == FieldKind::amount || kind == FieldKind::amountOrZero ||
                        kind == FieldKind::price || kind == FieldKind::whole;
    const bool numberKeyboard =
        one.keyboard == KeyboardType::number || one.keyboard == KeyboardType::numberDecimal;
    XTextFieldText* widget =
        make(Look{one.key, one.label,
                  number && !numberKeyboard ? KeyboardType::number : one.keyboard,
                  std::move(one.validator), one.look, one.maxLines, std::move(one.suffix),
                  one.checkAsTyped, kind == FieldKind::secret, kind == FieldKind::whole},
             shown(), std::move(write));
    column->addWidget(widget);
    entries_.push_back(Entry{one.key, widget, std::move(shown)});
  }
}

}  // namespace zelvora
