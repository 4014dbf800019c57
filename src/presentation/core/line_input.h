#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class QLineEdit;

namespace zelvora {

// What a one-line editor lets in, whether typed or pasted.
enum class LineInput {
  text,    // any text; a line break becomes a blank
  number,  // digits and points; any other character is dropped
};

// Puts the filter of `kind` on `edit`: what gets in is what the editor shows
// and what its text gives.
void filterLineInput(QLineEdit* edit, LineInput kind);

// `text` on one line: every line break (\r\n, \n, \r, the vertical tab, the
// form feed, U+0085, U+2028, U+2029) becomes a blank.
QString oneLine(const QString& text);

// The number a field's text reads as, whole (core/number_text): none for a
// text that is no number.
std::optional<double> decimalOf(const QString& text);
std::optional<std::int64_t> wholeOf(const QString& text);

}  // namespace zelvora
