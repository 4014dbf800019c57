/*
 * Parses SVG text with librsvg and renders it to a cairo context within the given box.
 */
#include "output/svg_picture.h"

#include <librsvg/rsvg.h>

namespace zelvora::output {

bool drawSvg(cairo_t* cr, std::string_view svg, double x, double y, double width, double height) {
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()),
                                                 svg.size(), &error);
  if (handle == nullptr) {
    g_clear_error(&error);
    return false;
  }
  const RsvgRectangle box{x, y, width, height};
  const bool drawn = rsvg_handle_render_document(handle, cr, &box, &error);
  // Frees the error of a failed render; after a successful one there is nothing to clear.
  g_clear_error(&error);
  g_object_unref(handle);
  return drawn;
}

}  // namespace zelvora::output
