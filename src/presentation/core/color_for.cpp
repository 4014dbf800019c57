/*
 * Derives colours from labels and picks a text ink that can be read on them. Backgrounds may be
 * translucent, so they are flattened by composedOver() before contrastRatio() compares luminances.
 */
#include "presentation/core/color_for.h"

#include <algorithm>
#include <cmath>

#include "core/name_color.h"

namespace zelvora {

Color colorFor(std::string_view text) { return Color{nameColorArgb(text)}; }

namespace {

constexpr double kReadableContrast = 4.5;

// Undoes the sRGB curve, because luminance is a weighted sum of linear light.
double inkChannel(int value) {
  const double c = value / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double inkLuminance(const QColor& c) {
  return 0.2126 * inkChannel(c.red()) + 0.7152 * inkChannel(c.green()) + 0.0722 * inkChannel(c.blue());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = inkLuminance(a);
  const double lb = inkLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor composedOver(const QColor& color, const QColor& under) {
  const double a = color.alphaF();
  // At 90 % alpha, a channel of 105 over white gives 105 * 0.9 + 255 * 0.1 = 120.
  const auto mix = [a](int top, int bottom) {
    return static_cast<int>(std::lround(top * a + bottom * (1 - a)));
  };
  return QColor(mix(color.red(), under.red()), mix(color.green(), under.green()),
                mix(color.blue(), under.blue()));
}

QColor readableInk(const QColor& background, const QColor& under) {
  const QColor ground = composedOver(background, under);
  for (const QColor ink : {QColor(0xFD, 0xFD, 0xFE), QColor(0x13, 0x13, 0x13)}) {
    if (contrastRatio(ink, ground) >= kReadableContrast) return ink;
  }
  // The light ink fails only on grounds above a luminance of about 0.18, where black still reaches
  // about 4.59:1.
  return QColor(Qt::black);
}

QColor statusBackground(const QString& label) {
  QColor c = colorFor(label.toStdString()).toQColor();
  c.setAlphaF(0.9);
  return c;
}

QColor statusInk(const QString& label) { return readableInk(statusBackground(label)); }

}  // namespace zelvora
