/*
 * Builds a PDF in memory: cairo hands its output to State::write piece by piece, and finish
 * returns the gathered bytes. The surface and the context live from the constructor until close,
 * which both finish and the destructor call. After finish both pointers are null, so drawing,
 * metadata and page calls belong before it.
 */
#include "output/pdf_pages.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <stdexcept>

namespace zelvora::output {

struct PdfPages::State {
  std::string bytes;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;

  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<State*>(closure)->bytes.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  }

  void close() {
    if (cr != nullptr) cairo_destroy(cr);
    if (surface != nullptr) {
      // Finishing makes cairo send the rest of the document through write, so bytes must still
      // exist here.
      cairo_surface_finish(surface);
      cairo_surface_destroy(surface);
    }
    cr = nullptr;
    surface = nullptr;
  }
};

PdfPages::PdfPages(double widthPt, double heightPt) : state_(std::make_unique<State>()) {
  // cairo keeps the State's address as the write closure, so State must not move while the surface
  // lives.
  state_->surface = cairo_pdf_surface_create_for_stream(&State::write, state_.get(), widthPt, heightPt);
  state_->cr = cairo_create(state_->surface);
  // cairo_create on a failed surface gives a context carrying that error, so this one check covers
  // both calls.
  if (cairo_status(state_->cr) != CAIRO_STATUS_SUCCESS) {
    const std::string why = cairo_status_to_string(cairo_status(state_->cr));
    state_->close();
    throw std::runtime_error("PDF document: " + why);
  }
}

PdfPages::~PdfPages() { state_->close(); }

cairo_t* PdfPages::context() const { return state_->cr; }

void PdfPages::setMetadata(const std::string& title, const std::string& author,
                           const std::string& creator) {
  if (!title.empty()) cairo_pdf_surface_set_metadata(state_->surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  if (!author.empty()) cairo_pdf_surface_set_metadata(state_->surface, CAIRO_PDF_METADATA_AUTHOR, author.c_str());
  if (!creator.empty()) {
    cairo_pdf_surface_set_metadata(state_->surface, CAIRO_PDF_METADATA_CREATOR, creator.c_str());
  }
}

void PdfPages::setPageSize(double widthPt, double heightPt) {
  cairo_pdf_surface_set_size(state_->surface, widthPt, heightPt);
}

void PdfPages::newPage(double widthPt, double heightPt) {
  // Ends the page first, so that the size set next applies to the following one.
  cairo_show_page(state_->cr);
  cairo_pdf_surface_set_size(state_->surface, widthPt, heightPt);
}

std::string PdfPages::finish() {
  if (state_->surface != nullptr) {
    cairo_surface_flush(state_->surface);
    state_->close();
  }
  return std::move(state_->bytes);
}

}  // namespace zelvora::output
