/*
 * Creates labels with a fixed pixel size, weight and colour; the parent, when given, owns them.
 */
#include "presentation/core/page_text.h"

#include "presentation/core/app_fonts.h"

namespace zelvora {

QLabel* pageText(const QString& text, int pixelSize, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont f = label->font();
  f.setPixelSize(pixelSize);
  f = AppFonts::weighted(f, QFont::Medium);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  label->setFont(f);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

QLabel* textLabel(const QString& text, int pixelSize, const QColor& color, int weight,
                  QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont f = label->font();
  f.setPixelSize(pixelSize);
  f = AppFonts::weighted(f, weight);
  label->setFont(f);
  // A style sheet sets the colour here, where pageText uses the palette. HexArgb puts the alpha
  // first: black at alpha 128 becomes #80000000, whereas the default name would drop the alpha.
  label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
  return label;
}

}  // namespace zelvora
