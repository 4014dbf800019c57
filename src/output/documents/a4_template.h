#pragma once

#include <string>
#include <vector>

#include "core/date_time.h"
#include "domain/models/structure.h"
#include "output/documents/doc_blocks.h"

namespace zelvora::output {

inline constexpr double kA4Width = 595.2755905511812;
inline constexpr double kA4Height = 841.8897637795276;

// The accent colour with its HSL lightness multiplied by k (capped at 1).
Rgb accentTint(const Rgb& accent, double k);
// "#rrggbbff" of a colour, lower case.
std::string hexRgba(const Rgb& color);
// The invoice-model drawing with each of its listed colour codes (exact,
// case-sensitive) replaced by the accent tint x2.5.
std::string recolourModel(std::string svg, const Rgb& accent);

// What every A4 page shows of the business, read when the document is made.
struct A4Theme {
  Structure structure;
  Rgb accent;                // the user's accent colour
  Rgb cardColor;             // the darker colour of the amounts due
  std::string modelSvg;      // the recoloured model; empty or unreadable: a plain page
  Image logo;                // the structure's logo or the default store picture
  DocumentFormats formats;
};

struct A4Document {
  std::string title;
  std::string reference;
  DateTime date;
  std::vector<FlowItem> body;
};

// Measures body blocks for A4 pages (a scratch context with the PDF's metrics).
class A4Measure {
 public:
  A4Measure();
  ~A4Measure();
  A4Measure(const A4Measure&) = delete;
  A4Measure& operator=(const A4Measure&) = delete;
  cairo_t* context() const { return cr_; }
  static double contentWidth();

 private:
  cairo_t* cr_ = nullptr;
};

// The PDF: A4 pages with the model as background, the header and footer on
// each, the body flowing from page to page. Author the structure's name,
// title `title`_`reference`. Throws std::runtime_error when the Roboto faces
// are missing or a block cannot fit a page.
std::string a4Pdf(const A4Theme& theme, const A4Document& document);

}  // namespace zelvora::output
