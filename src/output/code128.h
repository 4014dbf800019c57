#pragma once

#include <string>
#include <string_view>
#include <vector>

using cairo_t = struct _cairo;

namespace zelvora::output {

// A Code 128 symbol (zint, code sets switched as the data needs): one entry
// per module, true for a bar. Empty when the data cannot be encoded: a byte
// outside ASCII (UTF-8 letters such as "é" or "€"), or too long a code.
std::vector<bool> code128Modules(std::string_view data);

// Draws the modules as bars from (x, y), each module moduleWidth wide.
void drawBars(cairo_t* cr, const std::vector<bool>& modules, double x, double y,
              double moduleWidth, double height);

}  // namespace zelvora::output
