/*
 * Draws the common A4 frame around a document's body: background drawing, header, footer and the
 * flowed blocks. a4Pdf measures Header and Footer first, because the room they take decides how
 * flowPages splits the body, and only then draws page by page. Both therefore keep their measured
 * boxes, and their height methods must agree with what their draw methods use. The colour
 * functions derive tints from the accent and put one into the model drawing, and A4Measure lets
 * callers measure blocks before a PDF exists.
 */
#include "output/documents/a4_template.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fmt/format.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "output/code128.h"
#include "output/pdf_pages.h"

namespace zelvora::output {
namespace {

// Page margins in points. contentWidth, the page setup and the drawing positions all derive from
// them.
constexpr double kLeft = 50;
constexpr double kTop = 50;
constexpr double kRight = 50;
constexpr double kBottom = 20;
// Taken off both sides of the content width, so the footer is 60 points narrower than the body.
constexpr double kFooterInset = 30;

// Colours of the model drawing that recolourModel replaces. The search is case-sensitive, so a
// colour written in lower case is left as it is.
constexpr std::array<std::string_view, 20> kModelCodes{
    "#FF7171", "#9EDFBF", "#41BB96", "#2770D6", "#F5C9C9", "#A349A4", "#7030A0",
    "#FFC000", "#E2F0D9", "#EDA5A7", "#99D9EA", "#DEEBF7", "#002060", "#EDBCBD",
    "#257868", "#8AC2A7", "#61CBE3", "#7131A0", "#FFE699", "#ED8587"};

// One channel of the HSL to RGB conversion. The hue t is wrapped once, which is enough because
// callers pass a hue from 0 to 1 shifted by at most a third.
double hueToChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 1.0 / 2) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

// The drawing, kept parsed for every page.
class Background {
 public:
  explicit Background(const std::string& svg) {
    // With an empty or unreadable drawing the handle stays null, and draw then leaves the page
    // without a background.
    if (svg.empty()) return;
    GError* error = nullptr;
    handle_ = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    g_clear_error(&error);
    if (handle_ == nullptr) return;
    // Without a usable pixel size the viewBox gives the size, or the page itself when there is no
    // viewBox. draw divides by these values, so they must not be 0.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle_, &width_, &height_) || width_ <= 0 || height_ <= 0) {
      gboolean hasViewBox = FALSE;
      RsvgRectangle viewBox{};
      rsvg_handle_get_intrinsic_dimensions(handle_, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
      width_ = hasViewBox ? viewBox.width : kA4Width;
      height_ = hasViewBox ? viewBox.height : kA4Height;
    }
  }
  ~Background() {
    if (handle_ != nullptr) g_object_unref(handle_);
  }
  // The handle is released once in the destructor; a copy would release it again.
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // Stretched over the whole page, proportions not kept.
  void draw(cairo_t* cr) const {
    if (handle_ == nullptr) return;
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, kA4Width, kA4Height);
    cairo_clip(cr);
    // Separate factors for the two axes: a drawing half as wide as the page and of equal height is
    // scaled by 2 and 1.
    cairo_scale(cr, kA4Width / width_, kA4Height / height_);
    // The viewport's own proportions are the drawing's, so nothing is letterboxed.
    const RsvgRectangle viewport{0, 0, width_, height_};
    GError* error = nullptr;
    rsvg_handle_render_document(handle_, cr, &viewport, &error);
    g_clear_error(&error);
    cairo_restore(cr);
  }

 private:
  RsvgHandle* handle_ = nullptr;
  double width_ = 0;
  double height_ = 0;
};

// Measures its texts once in the constructor and reuses the boxes for each page, as only the
// reserved height depends on the page number.
struct Header {
  Header(cairo_t* cr, const A4Theme& theme, const A4Document& document, double width) {
    const Structure& s = theme.structure;
    right[0] = TextBox{"Ref: " + document.reference, roboto(14, true), -1, Align::Right, 0};
    right[1] = TextBox{theme.formats.date(document.date), roboto(14), -1, Align::Right, 0};
    // The right column is sized first and capped at half the width; the left column gets what
    // remains.
    rightWidth = std::min(width / 2, std::max(measureText(cr, right[0]).width, measureText(cr, right[1]).width));
    for (TextBox& box : right) box.width = rightWidth;
    // 60 points are the logo of 50 and its gap of 10, the other 10 separate the columns. With
    // width 480 and rightWidth 120 the left column gets 290.
    const double leftWidth = std::max(1.0, width - rightWidth - 60 - 10);
    left[0] = TextBox{textOf(s.name) + ", " + textOf(s.societeType), roboto(14, true), leftWidth, Align::Left, 0};
    left[1] = TextBox{textOf(s.adresse), roboto(14), leftWidth, Align::Left, 0};
    left[2] = TextBox{textOf(s.email), roboto(14), leftWidth, Align::Left, 0};
    double leftHeight = 0;
    for (const TextBox& box : left) leftHeight += measureText(cr, box).height;
    const double rightHeight = measureText(cr, right[0]).height + measureText(cr, right[1]).height;
    // At least 50, so that the logo fits when the texts are shorter.
    rowHeight = std::max({50.0, leftHeight, rightHeight});
    title = TextBox{document.title, roboto(16, true), width, Align::Center, 0};
    title.style.underline = true;
    titleHeight = measureText(cr, title).height;
    if (filled(s.slogan)) {
      slogan = TextBox{*s.slogan, roboto(12, false, kGrey7), width, Align::Center, 0};
      sloganHeight = measureText(cr, *slogan).height;
    }
  }

  // From page 2 on, 14 more points separate the header from the body. draw does not use them; they
  // only move the body down.
  double height(int page) const { return rowHeight + 30 + titleHeight + 5 + sloganHeight + (page >= 2 ? 14 : 0); }

  void draw(cairo_t* cr, const Image& logo, double x, double y, double width) const {
    drawImage(cr, logo, x, y, 50, 50, Fit::Fill);
    double ly = y;
    for (const TextBox& box : left) ly += drawTextBox(cr, box, x + 60, ly).height;
    const double ry = y + drawTextBox(cr, right[0], x + width - rightWidth, y).height;
    drawTextBox(cr, right[1], x + width - rightWidth, ry);
    const double ty = y + rowHeight + 30;
    drawTextBox(cr, title, x, ty);
    if (slogan) drawTextBox(cr, *slogan, x, ty + titleHeight + 5);
  }

  std::array<TextBox, 3> left;
  std::array<TextBox, 2> right;
  double rightWidth = 0;
  double rowHeight = 0;
  TextBox title;
  double titleHeight = 0;
  std::optional<TextBox> slogan;
  double sloganHeight = 0;
};

// Measured once like the header. Its height must be known before paging, so nothing in it may
// depend on the number of pages.
struct Footer {
  Footer(cairo_t* cr, const A4Theme& theme, const A4Document& document, double width)
      : accent(theme.accent), modules(code128Modules(document.reference)) {
    const Structure& s = theme.structure;
    code = TextBox{document.reference, roboto(8), 100, Align::Center, 1};
    // Gives only the style and the height to reserve; draw writes the real numbers once the page
    // count is known.
    pageText = TextBox{"Page 99/99", roboto(12), -1, Align::Right, 0};
    // The left side is the 20 points of the bars plus the reference text under them.
    rowHeight = std::max(20 + measureText(cr, code).height, measureText(cr, pageText).height);
    if (filled(s.factureBottomText)) {
      bottom = TextBox{*s.factureBottomText, roboto(12), width, Align::Center, 0};
      bottomHeight = measureText(cr, *bottom).height;
    }
    const std::array<std::pair<const std::optional<std::string>*, std::string>, 4> entries{{
        {&s.societeType, ""}, {&s.structureNUI, "NUI - "}, {&s.structureNC, " NC - "}, {&s.boitePostal, " BP - "}}};
    for (std::size_t i = 0; i < 4; ++i) {
      // An unfilled entry leaves its slot empty, without a lone prefix such as "NUI - ".
      slots[i] = TextBox{filled(*entries[i].first) ? entries[i].second + **entries[i].first : "", roboto(8)};
      slotHeight = std::max(slotHeight, measureText(cr, TextBox{"Ag", roboto(8)}).height);
    }
  }

  // Follows the steps of draw: row, 20, bottom text, 15, line of 0.5, 5, slots. A change to one
  // needs the same change in the other.
  double height() const { return rowHeight + 20 + bottomHeight + 15 + 0.5 + 5 + slotHeight; }

  void draw(cairo_t* cr, int page, int pages, double x, double y, double width) const {
    // Bottom-aligned row: the reference's symbol and text at the left, the page number at the right.
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // An empty symbol is skipped, which also avoids dividing by 0. Otherwise the bars fill 100
    // points whatever their number: 80 modules are 1.25 points wide each.
    if (!modules.empty()) {
      drawBars(cr, modules, x, y + rowHeight - 20 - measureText(cr, code).height, 100.0 / static_cast<double>(modules.size()), 20);
    }
    cairo_restore(cr);
    drawTextBox(cr, code, x, y + rowHeight - measureText(cr, code).height);
    // A single page carries no number, though its room stays reserved.
    if (pages >= 2) {
      const TextBox number{fmt::format("Page {}/{}", page, pages), pageText.style, -1, Align::Right, 0};
      const Size size = measureText(cr, number);
      drawTextBox(cr, number, x + width - size.width, y + rowHeight - size.height);
    }
    double cy = y + rowHeight + 20;
    if (bottom) cy += drawTextBox(cr, *bottom, x, cy).height;
    cy += 15;
    cairo_save(cr);
    setColor(cr, accent);
    cairo_set_line_width(cr, 0.5);
    // A stroke is centred on its path, so 0.25 keeps the line of 0.5 within its reserved height.
    cairo_move_to(cr, x, cy + 0.25);
    cairo_line_to(cr, x + width, cy + 0.25);
    cairo_stroke(cr);
    cairo_restore(cr);
    cy += 0.5 + 5;
    // Four slots spread across the width, each centred in its place.
    std::array<double, 4> widths{};
    double used = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      widths[i] = slots[i].text.empty() ? 0 : measureText(cr, slots[i]).width;
      used += widths[i];
    }
    // Three gaps share the unused width: 425 with slots of 50, 100, 75 and 50 leaves gaps of 50.
    // An empty slot keeps its two gaps, and slots too wide for the footer get none.
    const double space = std::max(0.0, (width - used) / 3);
    double sx = x;
    for (std::size_t i = 0; i < 4; ++i) {
      if (!slots[i].text.empty()) drawTextBox(cr, slots[i], sx, cy);
      sx += widths[i] + space;
    }
  }

  Rgb accent;
  std::vector<bool> modules;
  TextBox code;
  TextBox pageText;
  double rowHeight = 0;
  std::optional<TextBox> bottom;
  double bottomHeight = 0;
  std::array<TextBox, 4> slots;
  double slotHeight = 0;
};

}  // namespace

// Goes to HSL, multiplies the lightness by k and goes back, keeping hue and saturation. For (0.2,
// 0.4, 0.6) and k 2 the lightness goes from 0.4 to 0.8, which gives (0.7, 0.8, 0.9).
Rgb accentTint(const Rgb& accent, double k) {
  const double maxC = std::max({accent.r, accent.g, accent.b});
  const double minC = std::min({accent.r, accent.g, accent.b});
  double h = 0;
  double s = 0;
  double l = (maxC + minC) / 2;
  const double d = maxC - minC;
  // A grey has no hue and would divide by 0 here, so it keeps saturation 0 and returns below as a
  // lighter grey.
  if (d > 0) {
    s = l > 0.5 ? d / (2 - maxC - minC) : d / (maxC + minC);
    if (maxC == accent.r) {
      // When red is the largest channel the hue can be negative; adding 6 brings it back into the
      // range of 0 to 6.
      h = (accent.g - accent.b) / d + (accent.g < accent.b ? 6 : 0);
    } else if (maxC == accent.g) {
      h = (accent.b - accent.r) / d + 2;
    } else {
      h = (accent.r - accent.g) / d + 4;
    }
    h /= 6;
  }
  // Capped at 1, where the result is white. A black accent stays black for any k.
  l = std::min(1.0, l * k);
  if (s == 0) return Rgb{l, l, l};
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const double p = 2 * l - q;
  const auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
  return Rgb{clamp(hueToChannel(p, q, h + 1.0 / 3)), clamp(hueToChannel(p, q, h)),
             clamp(hueToChannel(p, q, h - 1.0 / 3))};
}

// Rounds each channel to a byte and appends full opacity: (1, 0.5, 0) gives "#ff8000ff".
std::string hexRgba(const Rgb& color) {
  const auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return fmt::format("#{:02x}{:02x}{:02x}ff", byte(color.r), byte(color.g), byte(color.b));
}

std::string recolourModel(std::string svg, const Rgb& accent) {
  const std::string replacement = hexRgba(accentTint(accent, 2.5));
  for (std::string_view code : kModelCodes) {
    // The search resumes after the inserted text, which is 9 characters long against 7 for the
    // code, so a replacement is not matched again in the same pass.
    for (std::size_t at = svg.find(code); at != std::string::npos; at = svg.find(code, at + replacement.size())) {
      svg.replace(at, code.size(), replacement);
    }
  }
  return svg;
}

A4Measure::A4Measure() {
  // A PDF surface without a write function produces no output, but gives text the same kind of
  // surface as the real document.
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(nullptr, nullptr, kA4Width, kA4Height);
  cr_ = cairo_create(surface);
  // The context holds its own reference to the surface, so this one can be dropped at once.
  cairo_surface_destroy(surface);
}

A4Measure::~A4Measure() { cairo_destroy(cr_); }

double A4Measure::contentWidth() { return kA4Width - kLeft - kRight; }

std::string a4Pdf(const A4Theme& theme, const A4Document& document) {
  PdfPages pdf(kA4Width, kA4Height);
  cairo_t* cr = pdf.context();
  for (const char* family : {"Roboto"}) {
    // With another face the texts would get other widths and heights, so the document is refused
    // before anything is drawn.
    if (resolvedFamily(cr, family) != family) throw std::runtime_error("the Roboto type faces are missing");
  }
  pdf.setMetadata(document.title + "_" + document.reference, textOf(theme.structure.name), "Zelvora");

  const double width = A4Measure::contentWidth();
  const Header header(cr, theme, document, width);
  const double footerWidth = width - 2 * kFooterInset;
  const Footer footer(cr, theme, document, footerWidth);
  const Background background(theme.modelSvg);

  PageSetup setup;
  setup.width = kA4Width;
  setup.height = kA4Height;
  setup.left = kLeft;
  setup.top = kTop;
  setup.right = kRight;
  setup.bottom = kBottom;
  // Captures the header by reference, so the header must outlive the call of flowPages.
  setup.headerHeight = [&header](int page) { return header.height(page); };
  setup.footerHeight = footer.height();

  const PageLayout pages = flowPages(setup, document.body);
  const int count = static_cast<int>(pages.size());
  for (int page = 1; page <= count; ++page) {
    // The first page is already open; a new one is started only before each later page.
    if (page > 1) pdf.newPage(kA4Width, kA4Height);
    cairo_t* c = pdf.context();
    // Drawn first, since anything painted before it could be covered.
    background.draw(c);
    header.draw(c, theme.logo, kLeft, kTop, width);
    // Placed from the bottom edge upwards, so the footer ends kBottom points above it whatever its
    // height.
    footer.draw(c, page, count, kLeft + kFooterInset, kA4Height - kBottom - footer.height(), footerWidth);
    drawPlaced(c, setup, pages[static_cast<std::size_t>(page - 1)]);
  }
  return pdf.finish();
}

}  // namespace zelvora::output
