// The pdf_view module (libzelvora_pdf_view.so): the preview's pages over Qt PDF.
#include <QBuffer>
#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QPdfView>
#include <QPointer>

#include "core/module_loader.h"
#include "presentation/core/util/path/pdf_pages_view.h"

namespace zelvora {
namespace {

class QtPdfPagesView final : public PdfPagesView {
 public:
  explicit QtPdfPagesView(QWidget* parent) : view_(new QPdfView(parent)) {
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view_->setDocument(&document_);
  }
  ~QtPdfPagesView() override {
    if (!view_) return;
    view_->setDocument(nullptr);
    // The view renders its pages on a thread of its own that Qt stops but never deletes;
    // back on this thread, the renderer deletes it.
    for (auto* renderer : view_->findChildren<QPdfPageRenderer*>()) {
      renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
    }
  }
  QWidget* widget() override { return view_; }
  void show(const QByteArray& pdf) override {
    document_.close();
    buffer_.close();
    buffer_.setData(pdf);
    buffer_.open(QIODevice::ReadOnly);
    document_.load(&buffer_);
  }
  int pageCount() const override { return document_.pageCount(); }

 private:
  QBuffer buffer_;
  QPdfDocument document_;
  QPointer<QPdfView> view_;
};

class PdfViewModuleImpl final : public PdfViewModule {
 public:
  std::unique_ptr<PdfPagesView> makeView(QWidget* parent) const override {
    return std::make_unique<QtPdfPagesView>(parent);
  }
};

}  // namespace
}  // namespace zelvora

ZELVORA_MODULE_ENTRY(pdf_view, zelvora::PdfViewModule, zelvora::PdfViewModuleImpl)
