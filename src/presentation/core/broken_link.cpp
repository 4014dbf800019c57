/*
 * Builds a static page of a picture, a title and a message, stacked and centred, with fixed texts
 * and nothing to press. The object names let the parts be found from outside.
 */
#include "presentation/core/broken_link.h"

#include <QVBoxLayout>

#include "presentation/core/app_icons.h"

namespace zelvora {
namespace {

// Colour goes through the palette and size through the font, starting from the label's own, so the
// family it inherited is kept. Sizes are in pixels, as is the extra letter spacing.
QLabel* centredText(const QString& text, int pixelSize, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  QFont f = label->font();
  f.setPixelSize(pixelSize);
  f.setWeight(QFont::Medium);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  label->setFont(f);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(0x13, 0x13, 0x13));
  label->setPalette(palette);
  return label;
}

}  // namespace

BrokenLink::BrokenLink(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("BrokenLink"));
  auto* column = new QVBoxLayout(this);
  // This stretch and the one at the end share the spare height equally, which keeps the content in
  // the middle.
  column->addStretch();
  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("picture"));
  picture->setPixmap(AppIcons::cover(QStringLiteral("assets/e_commerce.svg"), QSize(320, 240)));
  picture->setAlignment(Qt::AlignCenter);
  column->addWidget(picture);
  QLabel* title = centredText(QString::fromUtf8(kTitle), 25, this);
  title->setObjectName(QStringLiteral("title"));
  column->addWidget(title);
  QLabel* message = centredText(QString::fromUtf8(kMessage), 16, this);
  message->setObjectName(QStringLiteral("message"));
  column->addWidget(message);
  column->addStretch();
}

}  // namespace zelvora
