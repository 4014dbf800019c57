#pragma once

#include <QColor>
#include <QString>
#include <string_view>

#include "presentation/core/color.h"

namespace zelvora {

// The colour of a name or label on cards, the same on every run and device:
// h = h * 31 + c over the UTF-16 code units c of the text, on 64 bits with
// wrap-around; v = |h| mod 2^24 (written to the console); opaque, red from
// bits 16-23 of v, green from bits 0-7 and blue from bits 8-15.
Color colorFor(std::string_view text);

// The contrast ratio of two opaque colours, from 1 to 21 (relative luminance
// of the sRGB values: (lighter + 0.05) / (darker + 0.05)).
double contrastRatio(const QColor& a, const QColor& b);

// `color` drawn over `under` (its alpha taken into account), opaque.
QColor composedOver(const QColor& color, const QColor& under);

// The light ink #FDFDFE where it reads on `background` (drawn over `under`)
// at 4.5:1 or more, else the dark ink #131313 where it does, else black.
QColor readableInk(const QColor& background, const QColor& under = QColor(Qt::white));

// The colour of a status badge and of its menu: the label's own colour
// (colorFor) at 90 %.
QColor statusBackground(const QString& label);
// The ink of its text.
QColor statusInk(const QString& label);

}  // namespace zelvora
