/*
 * Makes PDF views through the pdf_view module, so that callers need only the PdfPagesView
 * interface.
 */
#include "presentation/core/util/path/pdf_pages_view.h"

#include "core/module_loader.h"

ZELVORA_MODULE_DECLARE(pdf_view)

namespace zelvora {

std::unique_ptr<PdfPagesView> makePdfPagesView(QWidget* parent) {
  return moduleInterface<PdfViewModule>("pdf_view", &zelvora_module_pdf_view).makeView(parent);
}

}  // namespace zelvora
