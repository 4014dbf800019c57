#include "presentation/core/color_for.h"

#include <QString>

#include <cstdint>
#include <string>

#include "core/log.h"

namespace zelvora {

Color colorFor(std::string_view text) {
  const QString utf16 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  std::uint64_t h = 0;  // unsigned: the wrap-around is defined
  for (const QChar unit : utf16) h = unit.unicode() + (h * 32u - h);
  // |h| of the signed value; the most negative value gives 2^63, 0 modulo 2^24.
  const std::uint64_t magnitude = (h >> 63) != 0 ? (~h + 1u) : h;
  const auto v = static_cast<std::uint32_t>(magnitude & 0xFFFFFFu);
  logLine(std::to_string(v));
  const int red = static_cast<int>((v >> 16) & 0xFFu);
  const int green = static_cast<int>(v & 0xFFu);
  const int blue = static_cast<int>((v >> 8) & 0xFFu);
  return Color::fromArgb(0xFF, red, green, blue);
}

}  // namespace zelvora
