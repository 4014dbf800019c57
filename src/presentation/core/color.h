/*
 * Defines two small value types for colours: one packed in 32 bits that converts to QColor for the
 * screen, and one with floating-point channels for PDF output.
 */
#pragma once

#include <QColor>
#include <cstdint>

namespace zelvora {

// A 32-bit ARGB colour.
struct Color {
  // Alpha sits in the top byte, then red, green and blue; the default is opaque black.
  std::uint32_t value = 0xFF000000u;

  constexpr int alpha() const { return static_cast<int>((value >> 24) & 0xFFu); }
  constexpr int red() const { return static_cast<int>((value >> 16) & 0xFFu); }
  constexpr int green() const { return static_cast<int>((value >> 8) & 0xFFu); }
  constexpr int blue() const { return static_cast<int>(value & 0xFFu); }

  // Keeps only the low 8 bits of each channel, so 256 wraps to 0 instead of stopping at 255.
  static constexpr Color fromArgb(int a, int r, int g, int b) {
    return Color{(static_cast<std::uint32_t>(a & 0xFF) << 24) |
                 (static_cast<std::uint32_t>(r & 0xFF) << 16) |
                 (static_cast<std::uint32_t>(g & 0xFF) << 8) |
                 static_cast<std::uint32_t>(b & 0xFF)};
  }

  // fromRgba() keeps the alpha byte, which fromRgb() would replace with opaque.
  QColor toQColor() const { return QColor::fromRgba(value); }

  friend constexpr bool operator==(Color, Color) = default;
};

// A colour of the PDF documents: red, green and blue from 0 to 1.
struct PdfColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  friend constexpr bool operator==(const PdfColor&, const PdfColor&) = default;
};

}  // namespace zelvora
