#pragma once

#include <memory>
#include <string>

using cairo_t = struct _cairo;

namespace zelvora::output {

// A PDF document drawn with cairo. Page sizes are in points (1/72 inch) and
// are kept as given, fractions included (a 72 mm ticket is 204.09 points wide).
class PdfPages {
 public:
  PdfPages(double widthPt, double heightPt);
  ~PdfPages();
  PdfPages(const PdfPages&) = delete;
  PdfPages& operator=(const PdfPages&) = delete;

  // The drawing context of the current page, origin at its top left.
  cairo_t* context() const;
  // The document information entries (UTF-8); empty texts are left out.
  void setMetadata(const std::string& title, const std::string& author, const std::string& creator);
  // The size of the current page, before anything is drawn on it.
  void setPageSize(double widthPt, double heightPt);
  // Ends the current page and starts one of the given size.
  void newPage(double widthPt, double heightPt);
  // Ends the document; its bytes. The pages can no longer be drawn.
  std::string finish();

  static constexpr double pointsFromMillimetres(double mm) { return mm * 72.0 / 25.4; }

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zelvora::output
