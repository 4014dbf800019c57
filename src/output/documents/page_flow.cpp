#include "output/documents/page_flow.h"

#include <stdexcept>

namespace zelvora::output {
namespace {

class Flow {
 public:
  explicit Flow(const PageSetup& setup) : setup_(setup) { startPage(); }

  bool fits(double height) const { return y_ + height <= limit() + 1e-6; }
  bool pageIsEmpty() const { return pages_.back().empty(); }

  void startPage() {
    pages_.emplace_back();
    const int page = static_cast<int>(pages_.size());
    y_ = setup_.top + (setup_.headerHeight ? setup_.headerHeight(page) : 0);
  }

  // A new page first when the block does not fit on this one. Space that
  // does not fit ends the page instead.
  void place(const Block& block) {
    if (!block.draw && !fits(block.height)) {
      y_ = limit();
      return;
    }
    if (!fits(block.height) && !pageIsEmpty()) startPage();
    if (!fits(block.height)) throw std::runtime_error("a block is higher than a page");
    pages_.back().push_back(Placed{&block, y_});
    y_ += block.height;
  }

  PageLayout take() { return std::move(pages_); }

 private:
  double limit() const { return setup_.height - setup_.bottom - setup_.footerHeight; }

  const PageSetup& setup_;
  PageLayout pages_;
  double y_ = 0;
};

}  // namespace

PageLayout flowPages(const PageSetup& setup, const std::vector<FlowItem>& items) {
  Flow flow(setup);
  for (const FlowItem& item : items) {
    if (const auto* block = std::get_if<Block>(&item)) {
      flow.place(*block);
      continue;
    }
    const auto& rows = std::get<RowBlock>(item);
    if (rows.title) {
      // The title never ends a page alone.
      const double first = rows.rows.empty() ? 0 : rows.rows.front().height;
      if (!flow.fits(rows.title->height + first) && !flow.pageIsEmpty()) flow.startPage();
      flow.place(*rows.title);
    }
    for (const Block& row : rows.rows) {
      if (!flow.fits(row.height)) {
        flow.startPage();
        if (rows.title && rows.repeatTitle) flow.place(*rows.title);
      }
      flow.place(row);
    }
  }
  return flow.take();
}

void drawPlaced(cairo_t* cr, const PageSetup& setup, const std::vector<Placed>& page) {
  for (const Placed& placed : page) {
    if (placed.block->draw) placed.block->draw(cr, setup.left, placed.y, setup.contentWidth());
  }
}

}  // namespace zelvora::output
