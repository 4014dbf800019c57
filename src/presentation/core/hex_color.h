#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "presentation/core/color.h"

namespace zelvora {

// Colours as hexadecimal ARGB text, as user accounts carry them.
class HexColor {
 public:
  // No text: opaque black. A text of 6 or 7 characters gets "ff" in front;
  // then its first "#" is dropped and the rest read in base 16, the low 32
  // bits giving the colour ("#1a2b3c" and "1a2b3c": 0xFF1A2B3C; "#fff":
  // 0x00000FFF). A text that is not hexadecimal (the empty text included)
  // gives opaque black.
  static Color fromHex(std::optional<std::string_view> text);

  // "#" and alpha, red, green, blue as two lower-case hexadecimal digits each.
  static std::string toHex(Color color);

  // Red, green and blue divided by 255; alpha 1 whatever the colour's.
  static PdfColor convertToPdfColor(Color color);
};

}  // namespace zelvora
