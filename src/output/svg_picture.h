#pragma once

#include <string_view>

using cairo_t = struct _cairo;

namespace zelvora::output {

// Draws an SVG drawing given as text into the box (librsvg reads #rrggbbaa
// colours as written); false when the text is not an SVG drawing.
bool drawSvg(cairo_t* cr, std::string_view svg, double x, double y, double width, double height);

}  // namespace zelvora::output
