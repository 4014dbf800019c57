/*
 * Builds the pieces of a page as Blocks, each a height fixed at creation plus a closure that draws
 * at a position given later. Text is measured on the context passed to the builder but drawn on
 * the one passed to the closure, so both must give the same font metrics. The closures hold copies
 * of their boxes and colours.
 */
#include "output/documents/doc_blocks.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace zelvora::output {

Block gapBlock(double height) { return Block{height, nullptr}; }

Block textBlock(cairo_t* cr, TextBox box, double width) {
  box.width = width;
  const double height = measureText(cr, box).height;
  return Block{height, [box](cairo_t* c, double x, double y, double) { drawTextBox(c, box, x, y); }};
}

Block spreadRow(cairo_t* cr, const TextBox& left, const TextBox& right, double width) {
  TextBox l = left;
  TextBox r = right;
  l.width = -1;
  r.width = -1;
  const double lw = measureText(cr, l).width;
  const double rw = measureText(cr, r).width;
  // The 4 keeps a gap between the two: at width 200, texts of 120 and 90 need 214, so each wraps
  // in 98 and the right one starts at 102.
  if (lw + rw + 4 > width) {  // both wrap, each in its half
    l.width = width / 2 - 2;
    r.width = width / 2 - 2;
    r.align = Align::Right;
  }
  const double height = std::max(measureText(cr, l).height, measureText(cr, r).height);
  const double rightWidth = r.width >= 0 ? r.width : rw;
  return Block{height, [l, r, rightWidth](cairo_t* c, double x, double y, double w) {
                 drawTextBox(c, l, x, y);
                 drawTextBox(c, r, x + w - rightWidth, y);
               }};
}

Block ruleBlock(double stripHeight, double thickness, const Rgb& color, double inset) {
  return Block{stripHeight, [=](cairo_t* c, double x, double y, double width) {
                 const double length = width - 2 * inset;
                 // Insets that use up the width leave a strip that takes its height but draws
                 // nothing.
                 if (length <= 0) return;
                 cairo_save(c);
                 setColor(c, color);
                 cairo_set_line_width(c, thickness);
                 cairo_move_to(c, x + inset, y + stripHeight / 2);
                 cairo_line_to(c, x + inset + length, y + stripHeight / 2);
                 cairo_stroke(c);
                 cairo_restore(c);
               }};
}

void roundedRect(cairo_t* cr, double x, double y, double width, double height, double radius) {
  // Corners may not overlap: radius 8 on a box 10 high becomes 5.
  const double r = std::min({radius, width / 2, height / 2});
  // Without a new sub-path, cairo would join the previous current point to the first arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + width - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + width - r, y + height - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + height - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace zelvora::output
