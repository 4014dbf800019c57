#include "presentation/core/personal_colors.h"

#include <utility>

#include "infrastructure/session/session_view.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/hex_color.h"

namespace zelvora {
namespace {

constexpr std::string_view kNoColor = "#666666";

// Each of red, green and blue times num / den, truncated: x / 1.5 is 2x / 3.
Color darkened(Color c, int num, int den) {
  return Color::fromArgb(c.alpha(), c.red() * num / den, c.green() * num / den,
                         c.blue() * num / den);
}

template <class T, class Fn>
T once(std::optional<T>& slot, Fn make) {
  if (!slot) slot = make();
  return *slot;
}

}  // namespace

PersonalColors& PersonalColors::instance() {
  static PersonalColors colors([] { return SessionView::current().userColor(); });
  return colors;
}

PersonalColors::PersonalColors(ColorSource source) : source_(std::move(source)) {}

Color PersonalColors::userColor() const {
  const std::optional<std::string> text = source_ ? source_() : std::nullopt;
  return HexColor::fromHex(text && !text->empty() ? std::string_view(*text) : kNoColor);
}

Color PersonalColors::userColorPers() {
  return once(userColorPers_, [&] { return userColor(); });
}

Color PersonalColors::primaryPers() {
  return once(primaryPers_, [&] { return userColor(); });
}

Color PersonalColors::primaryMainPers() {
  return once(primaryMainPers_, [&] { return darkened(userColorPers(), 2, 3); });
}

Color PersonalColors::bgColorPers() {
  return once(bgColorPers_, [&] { return darkened(userColorPers(), 2, 9); });
}

Color PersonalColors::bgColorCardPers() {
  return once(bgColorCardPers_, [&] { return darkened(userColorPers(), 2, 5); });
}

PdfColor PersonalColors::pdfPrimaryMain() {
  return once(pdfPrimaryMain_, [&] { return HexColor::convertToPdfColor(primaryMainPers()); });
}

PdfColor PersonalColors::pdfBgColorCard() {
  return once(pdfBgColorCard_, [&] { return HexColor::convertToPdfColor(bgColorCardPers()); });
}

void PersonalColors::reloadColor() {
  userColorPers_ = userColor();
  primaryMainPers_ = darkened(*userColorPers_, 2, 3);
  primaryPers_ = userColor();
  bgColorPers_ = darkened(*userColorPers_, 2, 9);
  bgColorCardPers_ = darkened(*userColorPers_, 2, 5);
  pdfPrimaryMain_ = HexColor::convertToPdfColor(AppColors::primaryMain);
  pdfBgColorCard_ = HexColor::convertToPdfColor(AppColors::bgColorCard);
}

}  // namespace zelvora
