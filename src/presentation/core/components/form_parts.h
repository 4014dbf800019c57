#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "presentation/core/keyboard_type.h"
#include "presentation/core/x_text_field_text.h"

class QPainter;

namespace zelvora::form_parts {

// A one-line bordered field showing `initial`; each edit runs `onChanged`
// and, once the user has typed, the field's own rule.
XTextFieldText* field(const QString& label, const QString& initial,
                      std::function<void(const QString&)> onChanged, KeyboardType keyboard,
                      TextFieldValidator validator = {}, bool obscure = false);

// The forms' background: light grey with rounded corners on a desktop,
// nothing on a phone.
void paintFormBackground(QWidget* form, QPainter& p);

// A bold section title.
QWidget* title(const QString& text);

}  // namespace zelvora::form_parts
