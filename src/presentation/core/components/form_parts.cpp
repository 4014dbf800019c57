#include "presentation/core/components/form_parts.h"

#include <QLineEdit>
#include <QPainter>

#include "core/platform.h"
#include "presentation/core/page_text.h"
#include "presentation/core/surface.h"

namespace zelvora::form_parts {

XTextFieldText* field(const QString& label, const QString& initial,
                      std::function<void(const QString&)> onChanged, KeyboardType keyboard,
                      TextFieldValidator validator, bool obscure) {
  XTextFieldText::BorderGrisOptions options;
  options.initialValue = initial;
  options.keyboardType = keyboard;
  options.validator = std::move(validator);
  options.obscureText = obscure;
  options.maxLines = 1;
  // The form's own margins frame the fields.
  options.padding = QMargins(0, 6, 0, 6);
  XTextFieldText* f = XTextFieldText::borderGris(QColor(0xC2, 0xC3, 0xC9), QColor(0xFD, 0xFD, 0xFE),
                                                 label, std::move(onChanged),
                                                 QColor(0x13, 0x13, 0x13), options);
  if (QLineEdit* line = f->lineEdit()) {
    QObject::connect(line, &QLineEdit::textEdited, f, [f] { f->validate(); });
  }
  return f;
}

void paintFormBackground(QWidget* form, QPainter& p) {
  if (Platform::isPhone()) return;
  p.setRenderHint(QPainter::Antialiasing);
  Surface::paint(p, form->rect(),
                 Surface::Style{.fill = QColor(0xEE, 0xEE, 0xF0), .corners = Corners::all(10)});
}

QWidget* title(const QString& text) {
  return textLabel(text, 16, QColor(0x13, 0x13, 0x13), QFont::Bold, nullptr);
}

}  // namespace zelvora::form_parts
