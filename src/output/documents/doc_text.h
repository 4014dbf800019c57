#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using cairo_t = struct _cairo;

namespace zelvora::output {

// A colour with red, green and blue between 0 and 1.
struct Rgb {
  double r = 0;
  double g = 0;
  double b = 0;
  static Rgb fromArgb(std::uint32_t argb);
};
void setColor(cairo_t* cr, const Rgb& color);

enum class Align { Left, Center, Right };

struct TextStyle {
  std::string family = "Roboto";
  double size = 12;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  Rgb color{};
  double letterSpacing = 0;  // points between letters
};

// Roboto, as the A4 documents write it.
inline TextStyle roboto(double size, bool bold = false, std::uint32_t argb = 0xFF000000) {
  TextStyle style;
  style.size = size;
  style.bold = bold;
  style.color = Rgb::fromArgb(argb);
  return style;
}
// The A4 documents' dark grey.
inline constexpr std::uint32_t kGrey7 = 0xFF494C5D;

// A paragraph: wrapped at `width` when it is given (aligned inside it), cut
// after `maxLines` lines when that is above 0.
struct TextBox {
  std::string text;  // UTF-8
  TextStyle style;
  double width = -1;
  Align align = Align::Left;
  int maxLines = 0;
};

struct Size {
  double width = 0;
  double height = 0;
};

// The size the paragraph takes; with a width, the width is the box's.
Size measureText(cairo_t* cr, const TextBox& box);
// Draws it with its top left at (x, y); its size.
Size drawTextBox(cairo_t* cr, const TextBox& box, double x, double y);
// The family the fonts give for `family`: a face missing on the machine
// gives another family's name.
std::string resolvedFamily(cairo_t* cr, const std::string& family);

// A decoded picture: premultiplied ARGB32 pixels, row after row.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  bool empty() const { return width <= 0 || height <= 0; }
};
// Fit::Fill stretches the picture over the box, Fit::Contain keeps its
// proportions inside it (centred), Fit::Cover fills the box keeping them (clipped).
enum class Fit { Fill, Contain, Cover };
void drawImage(cairo_t* cr, const Image& image, double x, double y, double width, double height,
               Fit fit);

}  // namespace zelvora::output
