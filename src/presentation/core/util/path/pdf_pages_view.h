#pragma once

#include <QByteArray>
#include <memory>

class QWidget;

namespace zelvora {

// The pages of a PDF shown one under the other, as wide as the view (Qt PDF, in the
// pdf_view module loaded the first time a preview opens).
class PdfPagesView {
 public:
  virtual ~PdfPagesView() = default;
  // The view, a child of the parent it was made with.
  virtual QWidget* widget() = 0;
  // Shows the document, replacing the one shown.
  virtual void show(const QByteArray& pdf) = 0;
  virtual int pageCount() const = 0;
};

class PdfViewModule {
 public:
  virtual ~PdfViewModule() = default;
  virtual std::unique_ptr<PdfPagesView> makeView(QWidget* parent) const = 0;
};

// A view made by the pdf_view module; throws ModuleUnavailable when it cannot be loaded.
std::unique_ptr<PdfPagesView> makePdfPagesView(QWidget* parent);

}  // namespace zelvora
