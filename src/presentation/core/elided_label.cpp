/*
 * Keeps the full text apart from the text QLabel draws, and works out the drawn lines again
 * whenever the text, the size or the font changes. Eliding always starts from the full text, so
 * widening the label brings cut words back.
 */
#include "presentation/core/elided_label.h"

#include <QEvent>
#include <QTextLayout>

namespace zelvora {

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(parent), full_(text), maxLines_(std::max(1, maxLines)) {
  setWordWrap(false);
  // The layout ignores the hinted width, so a long text cannot force its parent wider.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  elide();
}

void ElidedLabel::setFullText(const QString& text) {
  full_ = text;
  elide();
  updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
  const QFontMetrics m(font());
  // The height counts line breaks, not wrapped lines: "a\nb\nc" with maxLines_ 2 asks for two
  // lines.
  return QSize(
      m.horizontalAdvance(full_) + 2,
      m.lineSpacing() *
          std::min(maxLines_,
                   std::max<int>(1, static_cast<int>(full_.count(QLatin1Char('\n'))) + 1)));
}

QSize ElidedLabel::minimumSizeHint() const { return QSize(0, QFontMetrics(font()).lineSpacing()); }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) elide();
}

void ElidedLabel::elide() {
  const int width = std::max(1, contentsRect().width());
  const QFontMetrics m(font());
  QStringList lines;
  QTextLayout layout(full_, font());
  layout.beginLayout();
  QString shown;
  for (int n = 0; n < maxLines_; ++n) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    const QString part = full_.mid(line.textStart(), line.textLength());
    if (n == maxLines_ - 1) {
      // The last line takes all the remaining text, not just what fits, so that elidedText sees
      // the overflow and adds the ellipsis.
      const QString rest = full_.mid(line.textStart()).simplified();
      lines << m.elidedText(rest, Qt::ElideRight, width);
    } else {
      lines << part.trimmed();
    }
  }
  layout.endLayout();
  setText(lines.join(QLatin1Char('\n')));
}

}  // namespace zelvora
