#pragma once

#include <string>
#include <string_view>

using cairo_t = struct _cairo;
using PangoLayout = struct _PangoLayout;

namespace zelvora::output {

// A paragraph laid out by pango: a font description ("DejaVu Sans Bold 12"),
// wrapped at a width in points.
struct TextBlock {
  std::string text;  // UTF-8
  std::string font = "DejaVu Sans 10";
  double width = -1;  // no wrapping when negative
};

// Sets a layout up for documents: glyphs advance by the face's own widths,
// neither hinted nor rounded to whole points.
void unroundedTextLayout(PangoLayout* layout);

// Draws the block with its top left at (x, y) in the current colour; its height.
double drawText(cairo_t* cr, const TextBlock& block, double x, double y);

}  // namespace zelvora::output
