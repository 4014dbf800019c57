/*
 * Turns text into Code 128 bars in two steps: zint encodes it into a row of modules, and cairo
 * fills a rectangle for each dark one. Modules carry no size, so the caller picks width and height
 * when drawing.
 */
#include "output/code128.h"

#include <cairo.h>
#include <zint.h>

namespace zelvora::output {

std::vector<bool> code128Modules(std::string_view data) {
  // Code 128 carries ASCII only; zint would put other bytes in as extended
  // characters (FNC4), which read back as other letters.
  for (const char c : data) {
    if (static_cast<unsigned char>(c) > 0x7F) return {};
  }
  zint_symbol* symbol = ZBarcode_Create();
  if (symbol == nullptr) return {};
  symbol->symbology = BARCODE_CODE128;
  symbol->input_mode = DATA_MODE;
  std::vector<bool> modules;
  const int status = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.data()),
                                     static_cast<int>(data.size()));
  // Zint's warnings lie below ZINT_ERROR and still leave a usable symbol; from there up, the
  // result stays empty.
  if (status < ZINT_ERROR && symbol->rows > 0) {
    modules.resize(static_cast<std::size_t>(symbol->width));
    for (int col = 0; col < symbol->width; ++col) {
      // Zint packs eight modules to a byte, lowest bit first: column 10 is bit 2 of byte 1.
      modules[static_cast<std::size_t>(col)] = ((symbol->encoded_data[0][col >> 3] >> (col & 7)) & 1) != 0;
    }
  }
  ZBarcode_Delete(symbol);
  return modules;
}

void drawBars(cairo_t* cr, const std::vector<bool>& modules, double x, double y,
              double moduleWidth, double height) {
  for (std::size_t i = 0; i < modules.size(); ++i) {
    if (modules[i]) cairo_rectangle(cr, x + static_cast<double>(i) * moduleWidth, y, moduleWidth, height);
  }
  // The rectangles gathered above form one path, filled in a single step with the context's
  // current source.
  cairo_fill(cr);
}

}  // namespace zelvora::output
