#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "presentation/core/color.h"

namespace zelvora {

// The colours derived from the current user's colour ("#666666" for a user
// without one, or with an empty one). Each is worked out at its first use,
// from the user current then, and kept while that user stays signed in;
// reloadColor() works them out again. Another user (a sign-in, a logout)
// gets his own at once.
class PersonalColors {
 public:
  using ColorSource = std::function<std::optional<std::string>()>;
  // Who the current user is (nullopt: nobody signed in).
  using UserSource = std::function<std::optional<std::int64_t>()>;

  // The process-wide set, fed by the current session's user colour.
  static PersonalColors& instance();

  explicit PersonalColors(ColorSource source, UserSource user = {});

  Color userColorPers();
  Color primaryPers();
  // The user's colour with red, green and blue divided by 1.5 (truncated).
  Color primaryMainPers();
  // The same with 4.5.
  Color bgColorPers();
  // The same with 2.5.
  Color bgColorCardPers();
  // PDF form of primaryMainPers; of the fixed primaryMain after reloadColor.
  PdfColor pdfPrimaryMain();
  // PDF form of bgColorCardPers; of the fixed bgColorCard after reloadColor.
  PdfColor pdfBgColorCard();

  // Works every colour out again from the current user. The two PDF colours
  // become the fixed near-white ones.
  void reloadColor();

 private:
  Color userColor() const;
  // Forgets what was worked out for another user than the current one.
  void followUser();

  ColorSource source_;
  UserSource user_;
  std::optional<std::optional<std::int64_t>> workedOutFor_;
  std::optional<Color> userColorPers_;
  std::optional<Color> primaryPers_;
  std::optional<Color> primaryMainPers_;
  std::optional<Color> bgColorPers_;
  std::optional<Color> bgColorCardPers_;
  std::optional<PdfColor> pdfPrimaryMain_;
  std::optional<PdfColor> pdfBgColorCard_;
};

}  // namespace zelvora
