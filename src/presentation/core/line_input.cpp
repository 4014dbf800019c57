/*
 * Cleans what enters a one-line editor and reads numbers from its text. The cleaning is a
 * validator that rewrites the input in place and accepts it, so an edit is corrected, not refused.
 */
#include "presentation/core/line_input.h"

#include <QLineEdit>
#include <QValidator>

#include "core/number_text.h"

namespace zelvora {
namespace {

bool lineBreak(QChar c) {
  switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085:
    case 0x2028:
    case 0x2029:
      return true;
    default:
      return false;
  }
}

bool digit(QChar c) { return c >= u'0' && c <= u'9'; }

// Rewrites what an edit would leave in the editor, the cursor kept after the
// same characters.
class LineFilter final : public QValidator {
 public:
  LineFilter(LineInput kind, QObject* parent) : QValidator(parent), kind_(kind) {}

  State validate(QString& input, int& pos) const override {
    if (kind_ == LineInput::text) {
      // The part before the cursor is converted alone and first, while input still holds the old
      // text. Its new length is the new cursor, even when a "\r\n" before it shrank to one blank.
      pos = static_cast<int>(oneLine(input.left(pos)).size());
      input = oneLine(input);
      return Acceptable;
    }
    QString kept;
    kept.reserve(input.size());
    int cursor = pos;
    for (int i = 0; i < input.size(); ++i) {
      if (digit(input[i]) || input[i] == u'.') {
        kept.append(input[i]);
      } else if (i < pos) {
        // Only characters dropped before the cursor move it: "ab12" with the cursor at 3 becomes
        // "12" with the cursor at 1.
        --cursor;
      }
    }
    input = kept;
    pos = cursor;
    return Acceptable;
  }

 private:
  LineInput kind_;
};

}  // namespace

void filterLineInput(QLineEdit* edit, LineInput kind) {
  edit->setValidator(new LineFilter(kind, edit));
}

QString oneLine(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    // The "\n" that follows gives the blank, so the pair makes one blank, not two.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    out.append(lineBreak(text[i]) ? QChar(u' ') : text[i]);
  }
  return out;
}

std::optional<double> decimalOf(const QString& text) {
  return typedDecimal(text.toStdString());
}

std::optional<std::int64_t> wholeOf(const QString& text) {
  return typedWhole(text.toStdString());
}

}  // namespace zelvora
