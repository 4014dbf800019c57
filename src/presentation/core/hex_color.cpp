/*
 * Turns hexadecimal ARGB text into a colour and back, and a colour into its PDF form. Text that
 * cannot be read as a colour ends as opaque black instead of an error.
 */
#include "presentation/core/hex_color.h"

#include "core/name_color.h"

namespace zelvora {
namespace {

constexpr Color kBlack{0xFF000000u};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Color HexColor::fromHex(std::optional<std::string_view> text) {
  if (!text) return kBlack;
  std::string s(*text);
  // The length counts the "#", so "#1a2b3c" becomes "ff#1a2b3c" here. The hash is therefore
  // searched for at any place below, not just at the front.
  if (s.size() == 6 || s.size() == 7) s.insert(0, "ff");
  if (const auto hash = s.find('#'); hash != std::string::npos) s.erase(hash, 1);
  if (s.empty()) return kBlack;
  // Arithmetic modulo 2^32 keeps exactly the low 32 bits of a longer number.
  std::uint32_t v = 0;
  for (char c : s) {
    const int d = hexDigit(c);
    if (d < 0) return kBlack;
    v = v * 16u + static_cast<std::uint32_t>(d);
  }
  return Color{v};
}

std::string HexColor::toHex(Color color) { return argbHexText(color.value); }

PdfColor HexColor::convertToPdfColor(Color color) {
  return PdfColor{color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0, 1.0};
}

}  // namespace zelvora
