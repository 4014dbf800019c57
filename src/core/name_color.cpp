#include "core/name_color.h"

#include <QString>
#include <fmt/format.h>

#include "core/log.h"

namespace zelvora {

std::uint32_t nameColorArgb(std::string_view text) {
  const QString utf16 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  std::uint64_t h = 0;  // unsigned: the wrap-around is defined
  for (const QChar unit : utf16) h = unit.unicode() + (h * 32u - h);
  // |h| of the signed value; the most negative value gives 2^63, 0 modulo 2^24.
  const std::uint64_t magnitude = (h >> 63) != 0 ? (~h + 1u) : h;
  const auto v = static_cast<std::uint32_t>(magnitude & 0xFFFFFFu);
  logLine(std::to_string(v));
  const std::uint32_t red = (v >> 16) & 0xFFu;
  const std::uint32_t green = v & 0xFFu;
  const std::uint32_t blue = (v >> 8) & 0xFFu;
  return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

std::string argbHexText(std::uint32_t argb) { return fmt::format("#{:08x}", argb); }

}  // namespace zelvora
