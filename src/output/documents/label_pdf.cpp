/*
 * Lays out a product code as a barcode with its text centred beneath, on one fixed-size PDF page.
 * labelPdf rejects unprintable or unencodable codes before it creates the page, then takes the bar
 * width from the module count. The text is measured last and shrunk until it fits on one line, or
 * the call throws.
 */
#include "output/documents/label_pdf.h"

#include <cairo.h>

#include <algorithm>
#include <stdexcept>

#include "output/code128.h"
#include "output/documents/doc_text.h"
#include "output/pdf_pages.h"

namespace zelvora::output {
namespace {

constexpr double kBarsWidth = 200;
constexpr double kBarsHeight = 100;
constexpr double kLabelTop = 5;
constexpr double kLabelBottom = 5;
constexpr double kQuietModules = 10;
// Below this the symbol takes the page's width instead of 200 points.
constexpr double kWidestSmallModule = 0.8;

// Counts UTF-8 lead bytes, and at least 1 so that the letter spacing never divides by zero.
std::size_t characters(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80 ? 1 : 0;
  return std::max<std::size_t>(count, 1);
}

// A code a reader types back as it is printed: the printable ASCII letters.
bool labelPrintable(const std::string& code) {
  // An empty code passes here, so labelPdf tests for that separately.
  return std::all_of(code.begin(), code.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

}  // namespace

std::string labelPdf(const std::string& code, const std::string& author) {
  if (!labelPrintable(code)) throw std::invalid_argument("the code holds a character a label cannot print");
  const std::vector<bool> modules = code128Modules(code);
  if (code.empty() || modules.empty()) throw std::invalid_argument("the code cannot be written in Code 128");
  const double count = static_cast<double>(modules.size());
  double barsWidth = kBarsWidth;
  if (barsWidth / count < kWidestSmallModule) {
    // Reached past 250 modules (200 / 0.8). With 255, modules stay 0.8 wide and the bars take 204
    // points; with 300 the page limits them to 226.77 * 300 / 320 = 212.6, leaving 7.09 points,
    // ten modules, on each side.
    barsWidth = std::min(kLabelWidth * count / (count + 2 * kQuietModules), kWidestSmallModule * count);
  }

  PdfPages pdf(kLabelWidth, kLabelHeight);
  pdf.setMetadata("barcode_" + code, author, "Zelvora");
  cairo_t* cr = pdf.context();
  cairo_set_source_rgb(cr, 0, 0, 0);
  drawBars(cr, modules, (kLabelWidth - barsWidth) / 2, kLabelTop, barsWidth / count, kBarsHeight);

  TextStyle style;
  style.family = "Helvetica";
  style.size = 14;
  style.letterSpacing = 100.0 / static_cast<double>(characters(code));
  TextBox text{code, style, -1, Align::Left, 0};
  const double room = kLabelWidth - 8;
  Size size = measureText(cr, text);
  if (size.width > room) {
    text.style.size = std::max(4.0, text.style.size * room / size.width);
    size = measureText(cr, text);
    // The letter spacing does not shrink with the size, so scaling in proportion can still leave
    // the line too wide.
    while (size.width > room && text.style.size > 4) {
      text.style.size -= 0.25;
      size = measureText(cr, text);
    }
    if (size.width > room) throw std::invalid_argument("the code is too long to be written on the label");
  }
  // Pango spreads the letter spacing evenly around the letters: the measured
  // line is centred as it is.
  const double restTop = kLabelTop + kBarsHeight;
  const double restHeight = kLabelHeight - kLabelBottom - restTop;
  // About 11.9 points remain under the bars; taller text starts at their foot rather than over
  // them.
  drawTextBox(cr, text, (kLabelWidth - size.width) / 2, restTop + std::max(0.0, (restHeight - size.height) / 2));
  return pdf.finish();
}

}  // namespace zelvora::output
