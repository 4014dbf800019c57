#include "output/text_block.h"

#include <pango/pangocairo.h>

namespace zelvora::output {

double drawText(cairo_t* cr, const TextBlock& block, double x, double y) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string(block.font.c_str());
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  if (block.width >= 0) {
    pango_layout_set_width(layout, static_cast<int>(block.width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  pango_layout_set_text(layout, block.text.data(), static_cast<int>(block.text.size()));
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  int width = 0;
  int height = 0;
  pango_layout_get_size(layout, &width, &height);
  g_object_unref(layout);
  return static_cast<double>(height) / PANGO_SCALE;
}

}  // namespace zelvora::output
