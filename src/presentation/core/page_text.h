#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

namespace zelvora {

// A medium-weight label with a little letter spacing, as the error pages use.
QLabel* pageText(const QString& text, int pixelSize, const QColor& color, QWidget* parent);

}  // namespace zelvora
