#pragma once

#include <functional>
#include <string>

#include "core/date_time.h"
#include "output/documents/doc_text.h"
#include "output/documents/page_flow.h"

namespace zelvora::output {

// How a document writes amounts and dates; the screens give theirs.
struct DocumentFormats {
  std::function<std::string(double)> price;              // an amount with its currency
  std::function<std::string(const DateTime&)> date;      // a date
  std::function<std::string(const DateTime&)> dateTime;  // a date and time
  std::function<std::string(double)> amount;             // an amount without currency
};

// Empty space.
Block gapBlock(double height);
// A paragraph across the width (its box's width is set to the block's).
Block textBlock(cairo_t* cr, TextBox box, double width);
// A label at the left and a value at the right, on the same line.
Block spreadRow(cairo_t* cr, const TextBox& left, const TextBox& right, double width);
// A horizontal rule of `thickness`, inset from both sides, centred in a strip.
Block ruleBlock(double stripHeight, double thickness, const Rgb& color, double inset = 0);

// A rectangle with rounded corners, filled with the current source.
void roundedRect(cairo_t* cr, double x, double y, double width, double height, double radius);

// Whether an optional text holds something.
inline bool filled(const std::optional<std::string>& text) { return text && !text->empty(); }
inline std::string textOf(const std::optional<std::string>& text) { return text.value_or(""); }

}  // namespace zelvora::output
