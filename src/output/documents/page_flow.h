#pragma once

#include <functional>
#include <optional>
#include <variant>
#include <vector>

using cairo_t = struct _cairo;

namespace zelvora::output {

// A piece of a page's body, measured before the layout: drawn with its top
// left at (x, y) across `width`.
struct Block {
  double height = 0;
  std::function<void(cairo_t* cr, double x, double y, double width)> draw;
  // Goes to the next page with the drawn block after it rather than leave it there alone.
  bool keepWithNext = false;
};

// Rows the flow may divide between two of them. The title row goes first and,
// with `repeatTitle`, again at the top of each further page the rows run onto.
struct RowBlock {
  std::optional<Block> title;
  bool repeatTitle = false;
  std::vector<Block> rows;
  // The last row goes to the next page with the drawn block after it (and the blocks kept with
  // that one) rather than leave that block alone at the top of a page.
  bool keepLastWithNext = false;
};

using FlowItem = std::variant<Block, RowBlock>;

struct PageSetup {
  double width = 0;
  double height = 0;
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  // The header's height on page n (from 1); none when empty.
  std::function<double(int page)> headerHeight;
  double footerHeight = 0;
  double contentWidth() const { return width - left - right; }
};

struct Placed {
  const Block* block = nullptr;
  double y = 0;
};
using PageLayout = std::vector<std::vector<Placed>>;

// Places the items top to bottom, page after page; at least one page. Space
// (a block that draws nothing) shrinks where the block after it would
// otherwise go to the next page, and ends the page where it does not fit. A
// block (or a row) higher than a whole page's free space throws
// std::runtime_error.
PageLayout flowPages(const PageSetup& setup, const std::vector<FlowItem>& items);

// Draws the laid-out blocks of one page.
void drawPlaced(cairo_t* cr, const PageSetup& setup, const std::vector<Placed>& page);

}  // namespace zelvora::output
