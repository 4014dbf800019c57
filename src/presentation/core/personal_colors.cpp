/*
 * Derives a family of darker shades from the user's colour and keeps each one once worked out. The
 * cached getters first call followUser, which empties the cache when another user is signed in. A
 * new colour for the same user is not noticed that way: reloadColor must be called for it.
 */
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
  // Multiplied before dividing, since num / den alone would be 0. From 102, the ratios 2/3, 2/9
  // and 2/5 give 68, 22 and 40. Alpha is kept.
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
  static PersonalColors colors([] { return SessionView::current().userColor(); },
                               []() -> std::optional<std::int64_t> {
                                 const std::optional<UserAccount> user = SessionView::current().currentUser();
                                 if (!user) return std::nullopt;
                                 // A user without an id counts as user 0, which still differs from
                                 // nobody signed in.
                                 return user->id.value_or(0);
                               });
  return colors;
}

PersonalColors::PersonalColors(ColorSource source, UserSource user)
    : source_(std::move(source)), user_(std::move(user)) {}

void PersonalColors::followUser() {
  // Without a user source the cached colours stay until reloadColor.
  if (!user_) return;
  const std::optional<std::int64_t> current = user_();
  // The outer optional tells whether a user was recorded yet, the inner one whether anybody was
  // signed in. So "nobody" is a remembered state too, and signing in after it empties the cache.
  if (workedOutFor_ && *workedOutFor_ == current) return;
  if (workedOutFor_) {
    userColorPers_.reset();
    primaryPers_.reset();
    primaryMainPers_.reset();
    bgColorPers_.reset();
    bgColorCardPers_.reset();
    pdfPrimaryMain_.reset();
    pdfBgColorCard_.reset();
  }
  workedOutFor_ = current;
}

Color PersonalColors::userColor() const {
  const std::optional<std::string> text = source_ ? source_() : std::nullopt;
  // No source, no text and an empty text all give the grey.
  return HexColor::fromHex(text && !text->empty() ? std::string_view(*text) : kNoColor);
}

Color PersonalColors::userColorPers() {
  followUser();
  return once(userColorPers_, [&] { return userColor(); });
}

Color PersonalColors::primaryPers() {
  followUser();
  return once(primaryPers_, [&] { return userColor(); });
}

Color PersonalColors::primaryMainPers() {
  followUser();
  return once(primaryMainPers_, [&] { return darkened(userColorPers(), 2, 3); });
}

Color PersonalColors::bgColorPers() {
  followUser();
  return once(bgColorPers_, [&] { return darkened(userColorPers(), 2, 9); });
}

Color PersonalColors::bgColorCardPers() {
  followUser();
  return once(bgColorCardPers_, [&] { return darkened(userColorPers(), 2, 5); });
}

PdfColor PersonalColors::pdfPrimaryMain() {
  followUser();
  return once(pdfPrimaryMain_, [&] { return HexColor::convertToPdfColor(primaryMainPers()); });
}

PdfColor PersonalColors::pdfBgColorCard() {
  followUser();
  return once(pdfBgColorCard_, [&] { return HexColor::convertToPdfColor(bgColorCardPers()); });
}

void PersonalColors::reloadColor() {
  // Records the current user first; otherwise the next getter could see a change of user and drop
  // the values set below.
  followUser();
  // Set before the shades, which are worked out from it.
  userColorPers_ = userColor();
  primaryMainPers_ = darkened(*userColorPers_, 2, 3);
  primaryPers_ = userColor();
  bgColorPers_ = darkened(*userColorPers_, 2, 9);
  bgColorCardPers_ = darkened(*userColorPers_, 2, 5);
  pdfPrimaryMain_ = HexColor::convertToPdfColor(AppColors::primaryMain);
  pdfBgColorCard_ = HexColor::convertToPdfColor(AppColors::bgColorCard);
}

}  // namespace zelvora
