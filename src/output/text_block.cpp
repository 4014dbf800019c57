/*
 * Lays out a text block with pango, paints it with cairo and returns the height it took. drawText
 * applies unroundedTextLayout to each new layout, so drawing and measuring share the same
 * unrounded metrics.
 */
#include "output/text_block.h"

#include <pango/pangocairo.h>

namespace zelvora::output {

void unroundedTextLayout(PangoLayout* layout) {
  PangoContext* context = pango_layout_get_context(layout);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  // Pango rounds each glyph's advance to whole points by default.
  pango_context_set_round_glyph_positions(context, FALSE);
  // The layout must be told that its context changed, or it could keep results computed with the
  // former settings.
  pango_layout_context_changed(layout);
}

double drawText(cairo_t* cr, const TextBlock& block, double x, double y) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  unroundedTextLayout(layout);
  PangoFontDescription* font = pango_font_description_from_string(block.font.c_str());
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  if (block.width >= 0) {
    // Pango counts in 1/PANGO_SCALE of a point: with a scale of 1024, 200 points become 204800. A
    // word too long for a line is broken inside.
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
