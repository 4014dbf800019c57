#include "output/documents/page_flow.h"

#include <stdexcept>

namespace zelvora::output {
namespace {

// The least space left between two blocks when the space gives way.
constexpr double kLeastGap = 5;

// The height of what must stand together at the start of an item: a drawn
// block, or a title with the first row; 0 for space.
double firstHeight(const FlowItem& item) {
  if (const auto* block = std::get_if<Block>(&item)) return block->draw ? block->height : 0;
  const auto& rows = std::get<RowBlock>(item);
  return (rows.title ? rows.title->height : 0) + (rows.rows.empty() ? 0 : rows.rows.front().height);
}

// What must follow item `from` on the same page: the least space, then the
// first drawn block; 0 when nothing is drawn after it.
double heightAfter(const std::vector<FlowItem>& items, std::size_t from) {
  double space = 0;
  for (std::size_t i = from; i < items.size(); ++i) {
    const double drawn = firstHeight(items[i]);
    if (drawn > 0) return space + drawn;
    space += kLeastGap;
  }
  return 0;
}

// What heightAfter gives and, while the block it ends with is kept with the next, what follows
// that block.
double keptAfter(const std::vector<FlowItem>& items, std::size_t from) {
  double space = 0;
  for (std::size_t i = from; i < items.size(); ++i) {
    const auto* block = std::get_if<Block>(&items[i]);
    if (!block) return space + firstHeight(items[i]);
    if (!block->draw) {
      space += kLeastGap;
      continue;
    }
    return space + block->height + (block->keepWithNext ? keptAfter(items, i + 1) : 0);
  }
  return 0;
}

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

  // Space before a block of `next` height gives way, down to kLeastGap, so
  // that the block stays on this page; space that does not fit ends the page.
  void gap(const Block& space, double next) {
    double height = space.height;
    if (next > 0 && !fits(height + next) && fits(kLeastGap + next)) height = limit() - next - y_;
    pages_.back().push_back(Placed{&space, y_});
    y_ = fits(height) ? y_ + height : limit();
  }

  // Whether `height` fits the whole free space of the next page.
  bool fitsNewPage(double height) const {
    const int next = static_cast<int>(pages_.size()) + 1;
    const double top = setup_.top + (setup_.headerHeight ? setup_.headerHeight(next) : 0);
    return top + height <= limit() + 1e-6;
  }

  // Whether what does not fit on this page would on the next one.
  bool betterOnNewPage(double height) const {
    return !fits(height) && !pageIsEmpty() && fitsNewPage(height);
  }

  // A new page first when `height` does not fit on this one but fits a page.
  void keepTogether(double height) {
    if (betterOnNewPage(height)) startPage();
  }

  // A new page first when the block does not fit on this one.
  void place(const Block& block) {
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
  for (std::size_t i = 0; i < items.size(); ++i) {
    const FlowItem& item = items[i];
    if (const auto* block = std::get_if<Block>(&item)) {
      if (block->draw) {
        if (block->keepWithNext) flow.keepTogether(block->height + heightAfter(items, i + 1));
        flow.place(*block);
      } else {
        flow.gap(*block, i + 1 < items.size() ? firstHeight(items[i + 1]) : 0);
      }
      continue;
    }
    const auto& rows = std::get<RowBlock>(item);
    // Whether `height`, ending with the last row, goes to a new page (where `repeated` comes
    // first) with what follows it and the blocks kept with that: when they do not fit here but
    // fit a page.
    const auto lastGoesOver = [&](double height, double repeated) {
      if (!rows.keepLastWithNext || flow.pageIsEmpty()) return false;
      const double together = height + keptAfter(items, i + 1);
      return !flow.fits(together) && flow.fitsNewPage(repeated + together);
    };
    if (rows.title) {
      // The title never ends a page alone.
      const double first = rows.rows.empty() ? 0 : rows.rows.front().height;
      const double height = rows.title->height + first;
      if ((!flow.fits(height) && !flow.pageIsEmpty()) || (rows.rows.size() == 1 && lastGoesOver(height, 0))) {
        flow.startPage();
      }
      flow.place(*rows.title);
    }
    for (std::size_t r = 0; r < rows.rows.size(); ++r) {
      const Block& row = rows.rows[r];
      const double title = rows.title && rows.repeatTitle ? rows.title->height : 0;
      // A lone first row goes over with the title (above).
      const bool last = r + 1 == rows.rows.size() && (r > 0 || !rows.title);
      if (!flow.fits(row.height) || (last && lastGoesOver(row.height, title))) {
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
