/*
 * Builds the bodies of the A4 invoice and the purchase order as a flow of measured blocks, then
 * hands them to a4Pdf, which lays out the pages and draws them. Each builder measures its text on
 * an A4Measure context first, because a Block states its height before paging, while its draw
 * closure runs later on the PDF's own context. The closures therefore keep copies of boxes and
 * sizes instead of references to locals. Both documents go through the same order of contact
 * column, table, totals and signatures, and share the helpers for them. Absent amounts count as 0.
 */
#include "output/documents/a4_documents.h"

#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "core/record/enumeration.h"
#include "output/documents/document_rates.h"

namespace zelvora::output {
namespace {

// An ARGB value, turned into an Rgb for the ground of the "Remise: " line in the totals box.
constexpr std::uint32_t kGrey3 = 0xFFEEEEF0;

// Takes the style by value, so the caller's style keeps its own colour.
TextStyle colored(TextStyle style, const Rgb& color) {
  style.color = color;
  return style;
}

// Table cells print plain cents text, whereas the totals go through theme.formats.price.
std::string amount(double value) { return centsText(value); }

// One cell of a table bar. The defaults suit centred headings and figures; the name cells of the
// rows override them with left alignment and up to 5 lines.
struct Cell {
  std::string text;
  TextStyle style;
  Align align = Align::Center;
  int maxLines = 2;
};

// A bar of cells in proportions, painted `ground`, inset left/right and top/bottom.
Block tableBar(cairo_t* cr, const std::vector<Cell>& cells, const std::vector<double>& weights, double width,
               double insetX, double insetY, const Rgb& ground) {
  // Only the ratio of the weights counts. Cells index into them, so there must be at least one
  // weight per cell, and their sum must not be 0.
  double total = 0;
  for (double w : weights) total += w;
  // With width 480, insetX 12 and weights 2, 1, 2, 2, 2, inner is 456 and the total 9, so the
  // first cell gets 456 * 2 / 9 = 101.3 points and the second 50.7.
  const double inner = width - 2 * insetX;
  std::vector<TextBox> boxes;
  double height = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    boxes.push_back(TextBox{cells[i].text, cells[i].style, inner * weights[i] / total, cells[i].align, cells[i].maxLines});
    // The tallest cell sets the height of the bar. Each box already has its final width here,
    // since the width decides how its text wraps.
    height = std::max(height, measureText(cr, boxes.back()).height);
  }
  height += 2 * insetY;
  // Cell positions follow the drawn width w, but the boxes keep the widths they were measured
  // with, so text and columns line up only when w equals `width`.
  return Block{height, [boxes, weights, total, insetX, insetY, height, ground](cairo_t* c, double x, double y,
                                                                               double w) {
                 cairo_save(c);
                 setColor(c, ground);
                 cairo_rectangle(c, x, y, w, height);
                 cairo_fill(c);
                 cairo_restore(c);
                 double cx = x + insetX;
                 for (std::size_t i = 0; i < boxes.size(); ++i) {
                   drawTextBox(c, boxes[i], cx, y + insetY);  // top-aligned
                   cx += (w - 2 * insetX) * weights[i] / total;
                 }
               }};
}

// Lines of text stacked at the right margin, aligned as given inside their column.
Block rightColumn(cairo_t* cr, std::vector<TextBox> lines, double width, Align align) {
  // The first pass measures each line with width -1 to find the widest one. The second measures
  // again at the common width, because a narrower column can wrap a line and make it taller.
  double columnWidth = 0;
  for (TextBox& line : lines) {
    line.width = -1;
    columnWidth = std::max(columnWidth, measureText(cr, line).width);
  }
  columnWidth = std::min(columnWidth, width / 2);
  double height = 0;
  for (TextBox& line : lines) {
    line.width = columnWidth;
    line.align = align;
    line.maxLines = 5;
    height += measureText(cr, line).height;
  }
  return Block{height, [lines, columnWidth](cairo_t* c, double x, double y, double w) {
                 // The column is placed from the right edge, and the height that drawTextBox
                 // returns moves y down to the next line.
                 for (const TextBox& line : lines) y += drawTextBox(c, line, x + w - columnWidth, y).height;
               }};
}

// "Vendu par:" / "Fait par:" and the person's name with the label of the role.
struct PersonColumn {
  std::vector<TextBox> lines;
  // Valid only for the final width of the lines, so a change of width needs a new measurement.
  double height = 0;
  double width = 0;
};
// Works in the two passes of rightColumn: natural widths first, then heights at the width capped
// to maxWidth. The cap keeps a long name out of the right part of the signatures row.
PersonColumn personColumn(cairo_t* cr, const std::string& heading, const UserAccountEmbedded& user, double maxWidth) {
  PersonColumn column;
  TextStyle head = roboto(14);
  head.italic = true;
  head.underline = true;
  // An account without a role is printed with the label of EMPLOYER.
  const std::string role(enumLabel(user.role.value_or(UserRole::EMPLOYER)));
  column.lines = {TextBox{heading, head, -1, Align::Left, 5},
                  TextBox{textOf(user.firstName) + " " + textOf(user.lastName) + "(" + role + ")", roboto(14, true), -1,
                          Align::Left, 5}};
  for (TextBox& line : column.lines) column.width = std::max(column.width, measureText(cr, line).width);
  column.width = std::min(column.width, maxWidth);
  for (TextBox& line : column.lines) {
    line.width = column.width;
    column.height += measureText(cr, line).height;
  }
  return column;
}

// "La direction:", 5 points, and the picture in an 80 x 40 box, centred on one another.
struct SignatureColumn {
  TextBox heading;
  double height = 0;
  // Never below the 80 points of the picture; signatureColumn widens it when the heading is wider.
  double width = 80;
};
// An empty image gives nullopt, so the callers reserve no room and draw no "La direction:" heading
// without a signature under it.
std::optional<SignatureColumn> signatureColumn(cairo_t* cr, const Image& signature) {
  if (signature.empty()) return std::nullopt;
  SignatureColumn column;
  TextStyle head = roboto(14);
  head.italic = true;
  head.underline = true;
  column.heading = TextBox{"La direction:", head, -1, Align::Left, 0};
  const Size size = measureText(cr, column.heading);
  column.width = std::max(80.0, size.width);
  // The same sum that drawSignature works through: heading, gap of 5, picture of 40. Changing one
  // without the other makes the picture leave its row or leaves a blank strip.
  column.height = size.height + 5 + 40;
  return column;
}
// Takes the centre of the column instead of its left edge, so heading and picture stay centred on
// one another whichever is wider. The picture starts 40 points left of the centre, half its width.
void drawSignature(cairo_t* c, const SignatureColumn& column, const Image& signature, double centreX, double y) {
  const double headingWidth = measureText(c, column.heading).width;
  const double headingHeight = drawTextBox(c, column.heading, centreX - headingWidth / 2, y).height;
  drawImage(c, signature, centreX - 40, y + headingHeight + 5, 80, 40, Fit::Contain);
}

// Puts the person at the left and leaves the right side to a callback. The callback must stay
// within rightWidth and rightHeight, because only these are reserved.
Block signaturesRow(cairo_t*, const std::optional<PersonColumn>& person, double rightWidth, double rightHeight,
                    std::function<void(cairo_t*, double centreX, double y)> drawRight) {
  // The taller side sets the row. An absent person counts as 0, so a row with neither side has no
  // height.
  const double height = std::max(person ? person->height : 0.0, rightHeight);
  return Block{height, [person, rightWidth, drawRight](cairo_t* c, double x, double y, double w) {
                 if (person) {
                   double py = y;
                   for (const TextBox& line : person->lines) py += drawTextBox(c, line, x, py).height;
                 }
                 // The callback gets the centre of the right part: with w 480 and rightWidth 100
                 // that is x + 430, leaving 50 points on each side.
                 drawRight(c, x + w - rightWidth / 2, y);
               }};
}

}  // namespace

// Adds the blocks in print order and sums the table's totals on the way, so the rows must be built
// before the totals box.
std::string facturePdf(const A4Theme& theme, const Facture& f, const price::Rates& rates, const Image& signature,
                       const DateTime& now) {
  // Owns the context behind cr and has to live as long as measuring goes on. The draw closures use
  // the context passed to them instead.
  A4Measure measure;
  cairo_t* cr = measure.context();
  const double width = A4Measure::contentWidth();
  std::vector<FlowItem> body;
  const auto add = [&](Block block) { body.emplace_back(std::move(block)); };

  add(gapBlock(40));
  // Without a client the column is left out, but the gaps above and below it stay.
  if (f.client) {
    add(rightColumn(cr,
                    {TextBox{textOf(f.client->nomComplet), roboto(14, true)}, TextBox{textOf(f.client->telephone), roboto(14)},
                     TextBox{textOf(f.client->email), roboto(14)}},
                    width, Align::Left));
  }
  add(gapBlock(40));

  // One weight for each of the five columns, shared by the title bar and the rows so that they
  // line up.
  const std::vector<double> weights{2, 1, 2, 2, 2};
  RowBlock table;
  // The totals never open a page alone: the last line goes over with them.
  table.keepLastWithNext = true;
  table.title = tableBar(cr,
                         {{"Nom", roboto(12, true), Align::Left},
                          {"Qte", roboto(12, true)},
                          {"Prix(HT)", roboto(12, true)},
                          {"Prix(TTC)", roboto(12, true)},
                          {"Total(TTC)", roboto(12, true)}},
                         weights, width, 12, 6, accentTint(theme.accent, 3.2));
  // Full totals of the lines, split by whether the line is taxed: taxed lines count as products,
  // the others as services.
  double products = 0;
  double services = 0;
  const std::vector<EquipementEmbedded> lines = linesOf(f.equipements);
  // Read by index next to `lines`, so it must hold one entry per line in the same order.
  const std::vector<PrintedLine> printed = printedLines(f, rates);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const EquipementEmbedded& item = lines[i];
    const PrintedLine& prices = printed[i];
    const double total = prices.total;
    (prices.taxed ? products : services) += total;
    std::string name = textOf(item.name);
    // The code goes on a line of its own under the name, which is one reason why this cell may
    // take 5 lines.
    if (filled(item.codeNPIU)) name += "\n" + *item.codeNPIU;
    const TextStyle cell = roboto(12, false, kGrey7);
    const TextStyle bold = roboto(12, true, kGrey7);
    // Quantity and unit are joined without a space, 3 and "kg" giving "3kg". Even rows use the
    // factor 6.5 and odd rows 3.6: an accent of lightness 0.2 gives white (1.3, capped at 1) and
    // 0.72 in turn.
    table.rows.push_back(tableBar(cr,
                                  {{name, cell, Align::Left, 5},
                                   {fmt::format("{}{}", item.qteSelectionne.value_or(0), textOf(item.unite)), bold},
                                   {amount(prices.unitBeforeTax), cell},
                                   {amount(prices.unitWithTax), cell},
                                   {amount(total), bold}},
                                  weights, width, 12, 4, accentTint(theme.accent, i % 2 == 0 ? 6.5 : 3.6)));
  }
  body.emplace_back(std::move(table));
  add(gapBlock(30));

  // The totals box, in the right five eighths (after a 5 point gap).
  {
    // A width of 485 gives a column of 480 * 5 / 8 = 300 points.
    const double columnWidth = (width - 5) * 5 / 8;
    const double boxInner = columnWidth - 2;  // inside the 1 point border
    // Either a label with its value or, when `rule` is set, a thin separator that ignores the
    // other fields. groundInset shrinks the painted ground on all four sides and moves the text in
    // with it.
    struct BoxLine {
      std::string label;
      std::string value;
      bool bold = false;
      double insetY = 4;
      std::optional<Rgb> ground;
      double groundInset = 0;
      bool rule = false;
    };
    const auto entry = [](std::string label, std::string value, bool bold = false, double insetY = 4,
                          std::optional<Rgb> ground = std::nullopt, double groundInset = 0) {
      BoxLine line;
      line.label = std::move(label);
      line.value = std::move(value);
      line.bold = bold;
      line.insetY = insetY;
      line.ground = ground;
      line.groundInset = groundInset;
      return line;
    };
    std::vector<BoxLine> boxLines;
    const auto price = [&](double value) { return theme.formats.price(value); };
    const double remise = f.remise.value_or(0);
    const auto rule = [&] {
      BoxLine line;
      line.rule = true;
      boxLines.push_back(line);
    };
    // Compared in cents, so a sum that comes to no cents prints no line.
    if (price::toCents(products) > 0) boxLines.push_back(entry("Produit/ equipement: ", price(products), false, 6));
    rule();
    if (price::toCents(services) > 0) boxLines.push_back(entry("Services/ Main Oeuvre: ", price(services)));
    rule();
    // The stored amount of the invoice, not the sum of the lines above.
    boxLines.push_back(entry("Total (HT): ", price(f.montantTotalHt.value_or(0))));
    rule();
    // montantTotal is taken as the amount after the discount, so the discount is added back: 90
    // with a remise of 10 prints 100 here, then 10 on the "Remise: " line.
    boxLines.push_back(entry("Total (TTC): ", price(f.montantTotal.value_or(0) + remise), true));
    rule();
    if (price::toCents(remise) > 0) {
      boxLines.push_back(entry("Remise: ", price(remise), true, 4, Rgb::fromArgb(kGrey3), 2));
    }
    // An absent amount counts as 0 and fails this test, so the dereference below is reached only
    // when there is a value.
    if (price::toCents(f.resteApayer.value_or(0)) > 0) {
      boxLines.push_back(entry("Reste a payer: ", price(*f.resteApayer), true, 4, accentTint(theme.accent, 3.2)));
    }
    // Keeps each line with its measured boxes and height, so drawing advances by exactly the
    // heights summed into boxHeight.
    struct Drawn {
      BoxLine line;
      TextBox label;
      TextBox value;
      double height;
    };
    std::vector<Drawn> drawn;
    // Starts at 2 for the border, 1 point above and 1 below the lines; drawing accordingly starts
    // at y + 1.
    double boxHeight = 2;
    for (const BoxLine& line : boxLines) {
      if (line.rule) {
        drawn.push_back(Drawn{line, {}, {}, 0.5});
        boxHeight += 0.5;
        continue;
      }
      // Label and value share the line equally after 12 points of margin on each side. With
      // boxInner 298 each half is (298 - 24) / 2 = 137, or 135 with a groundInset of 2.
      const double half = (boxInner - 24 - 2 * line.groundInset) / 2;
      TextBox label{line.label, roboto(10, true, kGrey7), half, Align::Left, 0};
      TextBox value{line.value, roboto(10, line.bold), half, Align::Right, 0};
      const double height =
          std::max(measureText(cr, label).height, measureText(cr, value).height) + 2 * line.insetY + 2 * line.groundInset;
      drawn.push_back(Drawn{line, label, value, height});
      boxHeight += height;
    }
    // An invoice without a status counts as unpaid. A paid one shows its total in the last line,
    // any other the amount still due.
    const bool paid = f.factureStatus.value_or(FactureStatus::NON_PAYE) == FactureStatus::PAYE;
    TextStyle dueStyle = roboto(16, true);
    dueStyle.underline = true;
    dueStyle.color = theme.cardColor;
    // The 20 points taken off the width are the margins of 10 on each side of the white panel; the
    // 10 added to the height below are 5 above and 5 under the text.
    const TextBox due{paid ? "Total (TTC): " + price(f.montantTotal.value_or(0))
                           : "Net a payer: " + price(f.resteApayer.value_or(0)),
                      dueStyle, columnWidth - 20, Align::Right, 5};
    const double dueHeight = measureText(cr, due).height + 10;
    const Rgb accent = theme.accent;
    // The totals never end a page without the signatures under them.
    add(Block{boxHeight + 10 + dueHeight, [=](cairo_t* c, double x, double y, double w) {
                // Aligned to the right edge of the drawn width, which leaves the left part of the
                // page empty.
                const double left = x + w - columnWidth;
                cairo_save(c);
                setColor(c, accent);
                cairo_set_line_width(c, 1);
                // A stroke lies half on each side of its path, so the half point inset keeps the 1
                // point border inside the column.
                cairo_rectangle(c, left + 0.5, y + 0.5, columnWidth - 1, boxHeight - 1);
                cairo_stroke(c);
                double ly = y + 1;
                for (const Drawn& d : drawn) {
                  if (d.line.rule) {
                    setColor(c, accent);
                    cairo_rectangle(c, left + 1, ly, boxInner, 0.5);
                    cairo_fill(c);
                  } else {
                    if (d.line.ground) {
                      // The ground is painted before the label and value, which would otherwise be
                      // covered.
                      setColor(c, *d.line.ground);
                      cairo_rectangle(c, left + 1 + d.line.groundInset, ly + d.line.groundInset,
                                      boxInner - 2 * d.line.groundInset, d.height - 2 * d.line.groundInset);
                      cairo_fill(c);
                    }
                    const double tx = left + 1 + d.line.groundInset + 12;
                    const double ty = ly + d.line.groundInset + d.line.insetY;
                    drawTextBox(c, d.label, tx, ty);
                    drawTextBox(c, d.value, tx + d.label.width, ty);
                  }
                  ly += d.height;
                }
                // The 10 points are the gap between box and panel, also counted in the block's
                // height.
                const double dueY = y + boxHeight + 10;
                cairo_set_source_rgb(c, 1, 1, 1);
                roundedRect(c, left, dueY, columnWidth, dueHeight, 10);
                cairo_fill(c);
                cairo_restore(c);
                drawTextBox(c, due, left + 10, dueY + 5);
              },
              true});
  }
  add(gapBlock(30));

  // Signatures: the seller at the left; the status stamp under the signature at the right.
  {
    std::optional<PersonColumn> person;
    if (f.vendeur) person = personColumn(cr, "Vendu par:", *f.vendeur, width / 2);
    const FactureStatus status = f.factureStatus.value_or(FactureStatus::NON_PAYE);
    const Rgb statusColor = Rgb::fromArgb(color(status));
    const TextBox stamp{std::string(enumLabel(status)), colored(roboto(16, true), statusColor), -1, Align::Left, 0};
    const Size stampText = measureText(cr, stamp);
    const double stampW = stampText.width + 30;
    const double stampH = stampText.height + 8;
    constexpr double kTurn = 0.2;
    // Width and height of the upright rectangle around the turned stamp. A stamp of 100 x 26
    // turned by 0.2 radians needs 100 * 0.980 + 26 * 0.199 = 103.2 by 100 * 0.199 + 26 * 0.980 =
    // 45.3 points.
    const double turnedW = stampW * std::cos(kTurn) + stampH * std::sin(kTurn);
    const double turnedH = stampW * std::sin(kTurn) + stampH * std::cos(kTurn);
    const auto sign = signatureColumn(cr, signature);
    const double rightWidth = std::max(turnedW, sign ? sign->width : 0.0);
    // The stamp starts 20 points below the top of the row, so these count in the height. Signature
    // and stamp overlap, hence the larger of the two and not their sum.
    const double rightHeight = std::max(20 + turnedH, sign ? sign->height : 0.0);
    const Image picture = signature;
    add(signaturesRow(cr, person, rightWidth, rightHeight, [=](cairo_t* c, double centreX, double y) {
      cairo_save(c);
      // Moves the origin to the middle of the stamp so that it turns around its own centre; the
      // coordinates below are relative to that point.
      cairo_translate(c, centreX, y + 20 + turnedH / 2);
      // With y pointing down, a negative angle turns the stamp anticlockwise, so its text rises to
      // the right.
      cairo_rotate(c, -kTurn);
      setColor(c, statusColor);
      cairo_set_line_width(c, 1);
      roundedRect(c, -stampW / 2, -stampH / 2, stampW, stampH, 5);
      cairo_stroke(c);
      drawTextBox(c, stamp, -stampW / 2 + 15, -stampH / 2 + 4);
      // Undoes the move and the turn before the signature, which is placed in page coordinates and
      // painted over the stamp.
      cairo_restore(c);
      if (sign) drawSignature(c, *sign, picture, centreX, y);
    }));
  }
  add(gapBlock(50));

  const std::string reference = textOf(f.reference);
  // The body is moved, so nothing may use it after this line.
  return a4Pdf(theme, A4Document{"Devis/ Facture", reference, f.createAt.value_or(now), std::move(body)});
}

// An order without an id gives "CMD_" alone; id 42 gives "CMD_42".
std::string commandeReference(const Commande& commande) {
  return "CMD_" + (commande.id ? std::to_string(*commande.id) : std::string());
}

// Follows the steps of facturePdf with purchase data: no rates, no split of products and services,
// and a single total line.
std::string commandePdf(const A4Theme& theme, const Commande& order, const Image& signature, const DateTime& now) {
  A4Measure measure;
  cairo_t* cr = measure.context();
  const double width = A4Measure::contentWidth();
  std::vector<FlowItem> body;
  const auto add = [&](Block block) { body.emplace_back(std::move(block)); };

  add(gapBlock(40));
  if (order.fourniseurAccount) {
    const auto& supplier = *order.fourniseurAccount;
    add(rightColumn(cr,
                    {TextBox{textOf(supplier.nom), roboto(14, true)}, TextBox{textOf(supplier.phone), roboto(14)},
                     TextBox{textOf(supplier.adresse), roboto(14)}},
                    width, Align::Right));
  }
  add(gapBlock(20));

  const std::vector<double> weights{2, 1, 2, 2};
  RowBlock table;
  // The totals never open a page alone: the last line goes over with them.
  table.keepLastWithNext = true;
  table.title = tableBar(cr,
                         {{"Nom", roboto(12, true, kGrey7), Align::Left},
                          {"Qte", roboto(12, true, kGrey7)},
                          {"Prix", roboto(12, true, kGrey7)},
                          {"Total", roboto(12, true, kGrey7)}},
                         weights, width, 12, 6, accentTint(theme.accent, 3.2));
  const std::vector<EquipementEmbedded> lines = linesOf(order.equipements);
  // The same tint as the odd rows, so the strip stands out under even rows and merges with odd
  // ones.
  const Rgb strip = accentTint(theme.accent, 3.6);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const EquipementEmbedded& item = lines[i];
    // Orders count qteInitial, whereas the invoice prints qteSelectionne. The line total is
    // computed from this quantity and the unit price shown.
    const std::int64_t quantity = item.qteInitial.value_or(0);
    const double unit = item.prix.value_or(0);
    Block bar = tableBar(cr,
                         {{textOf(item.name), roboto(12, false, kGrey7), Align::Left, 5},
                          {fmt::format("{}{}", quantity, textOf(item.unite)), roboto(12, true, kGrey7)},
                          {amount(unit), roboto(12, false, kGrey7)},
                          {amount(price::purchaseLineTotal({quantity, unit})), roboto(12, true, kGrey7)}},
                         weights, width, 12, 4, accentTint(theme.accent, i % 2 == 0 ? 6.5 : 3.6));
    // Each line is followed by a 2 point strip across the width.
    const auto drawBar = bar.draw;
    // The bar's closure and height are copied into a new block 2 points taller, which draws the
    // bar at its own height and the strip right below it.
    const double barHeight = bar.height;
    table.rows.push_back(Block{barHeight + 2, [drawBar, barHeight, strip](cairo_t* c, double x, double y, double w) {
                                 drawBar(c, x, y, w);
                                 cairo_save(c);
                                 setColor(c, strip);
                                 cairo_rectangle(c, x, y + barHeight, w, 2);
                                 cairo_fill(c);
                                 cairo_restore(c);
                               }});
  }
  body.emplace_back(std::move(table));
  add(gapBlock(40));
  {
    TextStyle style = roboto(24, true);
    style.color = theme.cardColor;
    // The total is the stored montantTotal; the line totals above are not summed.
    TextBox total{"Total: " + theme.formats.price(order.montantTotal.value_or(0)), style, width, Align::Right, 5};
    add(textBlock(cr, total, width));
  }
  add(gapBlock(70));
  {
    std::optional<PersonColumn> person;
    if (order.userAccount) person = personColumn(cr, "Fait par:", *order.userAccount, width / 2);
    const auto sign = signatureColumn(cr, signature);
    const Image picture = signature;
    // Without a signature the right side takes no room and its callback draws nothing, leaving the
    // person alone to set the height.
    add(signaturesRow(cr, person, sign ? sign->width : 0, sign ? sign->height : 0,
                      [sign, picture](cairo_t* c, double centreX, double y) {
                        if (sign) drawSignature(c, *sign, picture, centreX, y);
                      }));
  }

  return a4Pdf(theme, A4Document{"Commande de produits/equipements", commandeReference(order),
                                 order.createAt.value_or(now), std::move(body)});
}

}  // namespace zelvora::output
