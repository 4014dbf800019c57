/*
 * Turns a TextBox into a Pango layout, and measures or paints it on a cairo context. Measuring and
 * drawing build the layout through the same function, so the height reserved for a paragraph
 * matches what is painted, provided the contexts agree on metrics. Colours, pictures and the font
 * family lookup are handled here too; drawing saves and restores the context's state.
 */
#include "output/documents/doc_text.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>

#include "output/text_block.h"

namespace zelvora::output {
namespace {

// The caller owns the returned layout and must release it with g_object_unref.
PangoLayout* layoutOf(cairo_t* cr, const TextBox& box) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  unroundedTextLayout(layout);

  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, box.style.family.c_str());
  // An absolute size is in the context's own units, so the font map's resolution does not rescale
  // it.
  pango_font_description_set_absolute_size(font, box.style.size * PANGO_SCALE);
  pango_font_description_set_weight(font, box.style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(font, box.style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);

  PangoAttrList* attributes = pango_attr_list_new();
  // The list takes ownership of each attribute inserted, so only the list itself is released.
  if (box.style.underline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (box.style.letterSpacing != 0) {
    pango_attr_list_insert(attributes,
                           pango_attr_letter_spacing_new(static_cast<int>(box.style.letterSpacing * PANGO_SCALE)));
  }
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);

  // A negative width leaves the text unwrapped and its alignment unset; zero still counts as a
  // width.
  if (box.width >= 0) {
    pango_layout_set_width(layout, static_cast<int>(box.width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, box.align == Align::Left     ? PANGO_ALIGN_LEFT
                                       : box.align == Align::Center ? PANGO_ALIGN_CENTER
                                                                    : PANGO_ALIGN_RIGHT);
  }
  if (box.maxLines > 0) {
    // Pango reads a negative height as a number of lines per paragraph, so text with line breaks
    // can exceed maxLines in all. The limit needs a width to take effect.
    pango_layout_set_height(layout, -box.maxLines);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  }
  pango_layout_set_text(layout, box.text.data(), static_cast<int>(box.text.size()));
  return layout;
}

Size sizeOf(PangoLayout* layout, const TextBox& box) {
  // The logical extents include line spacing and blank edges, so stacked paragraphs keep an even
  // rhythm whatever letters they hold.
  PangoRectangle logical{};
  pango_layout_get_extents(layout, nullptr, &logical);
  const double width = box.width >= 0 ? box.width : static_cast<double>(logical.width) / PANGO_SCALE;
  return Size{width, static_cast<double>(logical.height) / PANGO_SCALE};
}

}  // namespace

// The top byte, alpha, is dropped: 0xFF494C5D gives red 0x49, 73 / 255 or about 0.286.
Rgb Rgb::fromArgb(std::uint32_t argb) {
  return Rgb{static_cast<double>((argb >> 16) & 0xFF) / 255.0,
             static_cast<double>((argb >> 8) & 0xFF) / 255.0,
             static_cast<double>(argb & 0xFF) / 255.0};
}

void setColor(cairo_t* cr, const Rgb& color) { cairo_set_source_rgb(cr, color.r, color.g, color.b); }

Size measureText(cairo_t* cr, const TextBox& box) {
  PangoLayout* layout = layoutOf(cr, box);
  const Size size = sizeOf(layout, box);
  g_object_unref(layout);
  return size;
}

Size drawTextBox(cairo_t* cr, const TextBox& box, double x, double y) {
  PangoLayout* layout = layoutOf(cr, box);
  const Size size = sizeOf(layout, box);
  cairo_save(cr);
  setColor(cr, box.style.color);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
  return size;
}

std::string resolvedFamily(cairo_t* cr, const std::string& family) {
  PangoContext* context = pango_cairo_create_context(cr);
  PangoFontDescription* wanted = pango_font_description_from_string(family.c_str());
  // Loading the font makes the substitution happen, so the description read back names the face
  // actually chosen; the result stays empty when none loads.
  PangoFont* font = pango_context_load_font(context, wanted);
  std::string found;
  if (font != nullptr) {
    PangoFontDescription* described = pango_font_describe(font);
    if (const char* name = pango_font_description_get_family(described)) found = name;
    pango_font_description_free(described);
    g_object_unref(font);
  }
  pango_font_description_free(wanted);
  g_object_unref(context);
  return found;
}

void drawImage(cairo_t* cr, const Image& image, double x, double y, double width, double height,
               Fit fit) {
  if (image.empty() || width <= 0 || height <= 0) return;
  // The surface borrows the pixels instead of copying them, so the vector must hold width x height
  // entries; the const_cast is for cairo's signature, as the surface is only read as a source.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data())),
      CAIRO_FORMAT_ARGB32, image.width, image.height, image.width * 4);
  double sx = width / image.width;
  double sy = height / image.height;
  double dx = x;
  double dy = y;
  if (fit != Fit::Fill) {
    // A 200 x 100 picture in a 100 x 100 box has ratios 0.5 and 1: Contain takes 0.5 and starts 25
    // lower, Cover takes 1 and starts 50 to the left.
    const double scale = fit == Fit::Contain ? std::min(sx, sy) : std::max(sx, sy);
    sx = sy = scale;
    dx = x + (width - image.width * scale) / 2;
    dy = y + (height - image.height * scale) / 2;
  }
  cairo_save(cr);
  cairo_rectangle(cr, x, y, width, height);
  // The clip is set before the transform, in the box's own coordinates, and cuts what Cover leaves
  // hanging outside.
  cairo_clip(cr);
  cairo_translate(cr, dx, dy);
  cairo_scale(cr, sx, sy);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
}

}  // namespace zelvora::output
