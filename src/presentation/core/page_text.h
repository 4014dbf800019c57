#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

namespace zelvora {

// A medium-weight label with a little letter spacing, as the error pages use.
QLabel* pageText(const QString& text, int pixelSize, const QColor& color, QWidget* parent);

// A label in the given size, colour (alpha kept) and weight.
QLabel* textLabel(const QString& text, int pixelSize, const QColor& color, int weight,
                  QWidget* parent);

}  // namespace zelvora
