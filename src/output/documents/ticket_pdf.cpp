/*
 * Turns an invoice and its structure into a receipt-shaped PDF. ticketPdf first builds a list of
 * measured blocks from top to bottom (header, parties, item table, totals, footer), using the
 * PDF's cairo context only to measure text. flowPages then divides the list into pages of the
 * greatest allowed length, and each page is cut to its content just before it is drawn. Blocks
 * draw later through closures, so these capture by value what they need, and the list has to
 * outlive the drawing because the pages point into it.
 */
#include "output/documents/ticket_pdf.h"

#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "core/record/enumeration.h"
#include "output/documents/document_rates.h"
#include "output/documents/page_flow.h"
#include "output/pdf_pages.h"

namespace zelvora::output {
namespace {

constexpr double kPad = 4;  // around the header block

TextStyle helvetica(double size, bool bold = false, std::uint32_t argb = 0xFF000000) {
  TextStyle style;
  style.family = "Helvetica";
  style.size = size;
  style.bold = bold;
  style.color = Rgb::fromArgb(argb);
  return style;
}

TextBox centred(std::string text, TextStyle style) {
  return TextBox{std::move(text), std::move(style), -1, Align::Center, 0};
}

// A block whose content is `inner`, indented by `pad` on both sides.
Block padded(Block inner, double pad) {
  return Block{inner.height, [inner, pad](cairo_t* c, double x, double y, double width) {
                 if (inner.draw) inner.draw(c, x + pad, y, width - 2 * pad);
               }};
}

// `weight` is the column's share of the row's width, relative to the sum of the weights.
struct Column {
  double weight;
  Align align;
};
// The weights add up to 11: on the ticket's 194.09 points a column of weight 3 gets 52.9 and one
// of weight 2 gets 35.3, each less 5 points of padding on both sides for its text.
constexpr std::array<Column, 4> kColumns{{{3, Align::Left}, {2, Align::Right}, {3, Align::Right}, {3, Align::Right}}};
constexpr double kCellPad = 5;

// Measures the cells on `cr` now and draws them later on the context the block is given. The text
// boxes keep the widths computed from `width`, so the block has to be drawn at that same width for
// the columns to line up with their text.
Block tableRow(cairo_t* cr, const std::array<std::string, 4>& cells, const TextStyle& style, double width,
               double minHeight, std::function<void(cairo_t*, double, double, double, double)> ground) {
  std::array<TextBox, 4> boxes;
  double total = 0;
  for (const Column& column : kColumns) total += column.weight;
  double height = minHeight;
  for (std::size_t i = 0; i < 4; ++i) {
    const double cellWidth = width * kColumns[i].weight / total;
    boxes[i] = TextBox{cells[i], style, std::max(1.0, cellWidth - 2 * kCellPad), kColumns[i].align, 0};
    // The tallest cell sets the row's height, so a name that wraps stretches the whole row;
    // `minHeight` counts the padding too.
    height = std::max(height, measureText(cr, boxes[i]).height + 2 * kCellPad);
  }
  return Block{height, [boxes, height, total, ground](cairo_t* c, double x, double y, double w) {
                 // The ground goes first, or it would cover the text.
                 if (ground) ground(c, x, y, w, height);
                 double cellX = x;
                 for (std::size_t i = 0; i < 4; ++i) {
                   const double cellWidth = w * kColumns[i].weight / total;
                   // Each cell is centred vertically by its own height, so one-line amounts sit at
                   // the middle of a row with a two-line name.
                   const double textHeight = measureText(c, boxes[i]).height;
                   drawTextBox(c, boxes[i], cellX + kCellPad, y + (height - textHeight) / 2);
                   cellX += cellWidth;
                 }
               }};
}

std::string quantity(const EquipementEmbedded& item) {
  // The unit follows the number without a space, and a missing quantity prints as 0.
  return fmt::format("{}{}", item.qteSelectionne.value_or(0), item.unite.value_or(""));
}

// How far down the page's last block ends, its bottom margin included.
double usedHeight(const PageSetup& setup, const std::vector<Placed>& page) {
  double bottom = setup.top;
  for (const Placed& placed : page) bottom = std::max(bottom, placed.y + placed.block->height);
  return std::min(setup.height, std::ceil(bottom + setup.bottom));
}

}  // namespace

std::string rateText(double rate) {
  // Infinity and NaN are formatted without a decimal point, which the trimming below relies on.
  if (!std::isfinite(rate)) return "0.0";
  std::string text = fmt::format("{:.4f}", rate);
  while (text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
  // A tiny negative rate such as -0.00001 rounds to "-0.0000" and is trimmed to "-0.0"; the sign
  // is dropped here.
  return text == "-0.0" ? "0.0" : text;
}

std::string ticketPdf(const TicketData& data) {
  const Facture& f = data.facture;
  const Structure& s = data.structure;
  PageSetup setup;
  setup.width = kTicketWidth;
  // The layout works with the full 500 mm; the height of each page is reduced only once its
  // content is placed.
  setup.height = kTicketHeight;
  setup.left = 5;
  setup.right = 5;
  setup.top = 10;
  setup.bottom = 10;
  const double width = setup.contentWidth();

  PdfPages pdf(setup.width, setup.height);
  pdf.setMetadata("facture_" + textOf(f.reference), textOf(s.name), "Zelvora");
  cairo_t* cr = pdf.context();
  // A missing amount prints as zero.
  const auto price = [&](const std::optional<double>& amount) { return data.formats.price(amount.value_or(0)); };
  const auto& amount = data.formats.amount;

  std::vector<FlowItem> items;
  const auto add = [&](Block block) { items.emplace_back(std::move(block)); };
  // The width the padded header lines are measured at, matching what `padded` leaves them when
  // drawn.
  const double inner = width - 2 * kPad;
  const auto line = [&](std::string text, TextStyle style) {
    add(padded(textBlock(cr, centred(std::move(text), std::move(style)), inner), kPad));
  };

  // Header.
  add(gapBlock(kPad));
  if (filled(s.urlMediaLogo)) {
    const Image logo = data.logo;
    add(Block{50, [logo](cairo_t* c, double x, double y, double w) {
                           const double boxX = x + (w - 180) / 2;
                           cairo_save(c);
                           // The black ground is painted before the logo, so it shows wherever the
                           // logo does not cover the box.
                           cairo_set_source_rgb(c, 0, 0, 0);
                           cairo_rectangle(c, boxX, y, 180, 50);
                           cairo_fill(c);
                           cairo_restore(c);
                           drawImage(c, logo, boxX, y, 180, 50, Fit::Cover);
                         }});
  }
  add(gapBlock(5));
  // The name is written only in place of a logo, never beside one.
  if (!filled(s.urlMediaLogo)) {
    line(textOf(s.name) + " " + (filled(s.societeType) ? "| " + *s.societeType : ""), helvetica(10, true));
  }
  line("Facture No: " + textOf(f.reference), helvetica(8, true));
  add(gapBlock(5));
  // A line whose value is empty is left out.
  if (filled(s.structureNUI)) line("NIU: " + *s.structureNUI + " | ", helvetica(8, true));
  if (filled(s.email) || filled(s.adresse)) {
    line("Contacts : " + textOf(s.email) + " | " + textOf(s.adresse), helvetica(8));
  }
  if (filled(s.boitePostal)) line("BP: " + *s.boitePostal, helvetica(8));
  add(gapBlock(10));
  add(padded(ruleBlock(2, 1, Rgb::fromArgb(0xFF868793), 100), kPad));
  add(gapBlock(5));
  {
    TextBox label{"Client: ", helvetica(9), -1, Align::Left, 0};
    TextBox name{f.client ? textOf(f.client->nomComplet) : "", helvetica(9, true), -1, Align::Left, 0};
    const double labelWidth = measureText(cr, label).width;
    // Label and name share 180 points; the name gets what the label leaves, and at least 1 so that
    // the width stays positive.
    name.width = std::max(1.0, 180 - labelWidth);
    const double height = std::max(measureText(cr, label).height, measureText(cr, name).height);
    // The smaller of the name's own width and its room: a short name is centred together with its
    // label, while a long one fills the room and wraps.
    const double nameWidth = std::min(measureText(cr, TextBox{name.text, name.style}).width, name.width);
    add(padded(Block{height, [label, name, labelWidth, nameWidth](cairo_t* c, double x, double y, double w) {
                       const double start = x + (w - labelWidth - nameWidth) / 2;
                       drawTextBox(c, label, start, y);
                       drawTextBox(c, name, start + labelWidth, y);
                     }},
               kPad));
  }
  add(gapBlock(kPad));

  // Body.
  add(gapBlock(10));
  const std::string seller = f.vendeur && filled(f.vendeur->lastName) ? *f.vendeur->lastName : "Vendeur inconnu";
  add(spreadRow(cr, TextBox{"Caissier:", helvetica(8, true)}, TextBox{seller, helvetica(8, true)}, width));
  add(spreadRow(cr, TextBox{"Facture du:", helvetica(8, true)},
                TextBox{data.formats.dateTime(f.createAt.value_or(data.now)), helvetica(8, true)}, width));
  add(ruleBlock(16, 2, Rgb::fromArgb(0xFFE1E1E4)));
  add(gapBlock(10));
  add(textBlock(cr, TextBox{"DESIGNATION", helvetica(8, true)}, width));

  RowBlock table;
  table.repeatTitle = true;
  const Rgb titleGround = Rgb::fromArgb(0xFFEEEEF0);
  // The title row is measured once, and the same block is drawn again on each further page.
  table.title = tableRow(cr, {"Nom", "Qte", "Prix U", "Total TTC"}, helvetica(7, true), width, 15,
                         [titleGround](cairo_t* c, double x, double y, double w, double h) {
                           cairo_save(c);
                           setColor(c, titleGround);
                           roundedRect(c, x, y, w, h, 2);
                           cairo_fill(c);
                           cairo_restore(c);
                         });
  const Rgb stripe = Rgb::fromArgb(0xFFF8F8FA);
  if (f.equipements) {
    // Prices are matched to the entries by position, so `index` must advance once per entry, null
    // ones included; those print as an empty item.
    const std::vector<PrintedLine> printed = printedLines(f, data.rates);
    std::size_t index = 0;
    for (const auto& entry : *f.equipements) {
      const EquipementEmbedded item = entry ? *entry : EquipementEmbedded{};
      const PrintedLine& prices = printed[index];
      std::string name = textOf(item.name);
      // The code goes on a second line of the name's cell, which makes the row taller.
      if (filled(item.codeNPIU)) name += "\n" + *item.codeNPIU;
      const bool odd = index % 2 == 0;  // rows 1, 3, 5 counted from 1
      ++index;
      table.rows.push_back(tableRow(
          cr,
          {name, quantity(item), amount(prices.unitWithTax), amount(prices.total)},
          helvetica(7, false, 0xFF494C5D), width, 20, [odd, stripe](cairo_t* c, double x, double y, double w, double h) {
            cairo_save(c);
            setColor(c, stripe);
            // Rows alternate: the first, third and so on get a hairline at their foot, the others
            // a filled ground in the same colour. The line is 0.2 wide and centred 0.1 above the
            // edge, so it stays inside the row.
            if (odd) {
              cairo_set_line_width(c, 0.2);
              cairo_move_to(c, x, y + h - 0.1);
              cairo_line_to(c, x + w, y + h - 0.1);
              cairo_stroke(c);
            } else {
              roundedRect(c, x, y, w, h, 2);
              cairo_fill(c);
            }
            cairo_restore(c);
          }));
    }
  }
  items.emplace_back(std::move(table));

  // Totals.
  add(gapBlock(15));
  add(spreadRow(cr, TextBox{"Total:", helvetica(8, true)}, TextBox{price(f.montantTotal), helvetica(8, true)}, width));
  add(gapBlock(3));
  add(ruleBlock(2, 2, Rgb::fromArgb(0xFFE1E1E4)));
  add(gapBlock(7));
  add(spreadRow(cr, TextBox{"Reglement:", helvetica(8)}, TextBox{price(f.montantRecu), helvetica(8)}, width));
  add(gapBlock(5));
  add(spreadRow(cr, TextBox{"Rendu:", helvetica(8)}, TextBox{price(f.montantRemis), helvetica(8)}, width));
  add(gapBlock(5));
  add(spreadRow(cr, TextBox{"Remise:", helvetica(8)}, TextBox{price(f.remise), helvetica(8)}, width));
  add(gapBlock(5));
  // The rate the lines are priced with, or those that fit where several do.
  std::string rate = rateText(data.rates.tva.value_or(0)) + " %";
  if (data.severalRates) {
    // Rates of 18 and 19.25 print as "18.0 - 19.25 %".
    rate = data.rateRange ? rateText(data.rateRange->lowest) + " - " +
                                rateText(data.rateRange->highest) + " %"
                          : "-";
  }
  add(spreadRow(cr, TextBox{"Tax:", helvetica(8)}, TextBox{rate, helvetica(8)}, width));
  add(gapBlock(5));
  add(spreadRow(cr, TextBox{"Mode de paiment:", helvetica(8)},
                TextBox{std::string(enumLabel(f.payementType.value_or(PayementType::ESPECE))), helvetica(8)},
                width));
  add(gapBlock(15));
  if (filled(s.slogan)) {
    TextBox slogan{*s.slogan, helvetica(6), width - 20, Align::Center, 0};
    // Five points above and five below the text, matching the y + 5 it is drawn at; the sides take
    // ten each out of the width.
    const double height = measureText(cr, slogan).height + 10;
    const Rgb border = Rgb::fromArgb(0xFF868793);
    add(Block{height, [slogan, height, border](cairo_t* c, double x, double y, double w) {
                cairo_save(c);
                setColor(c, border);
                cairo_set_line_width(c, 0.2);
                // Inset by half the line width, so the stroke stays within the block.
                cairo_rectangle(c, x + 0.1, y + 0.1, w - 0.2, height - 0.2);
                cairo_stroke(c);
                cairo_restore(c);
                drawTextBox(c, slogan, x + 10, y + 5);
              }});
  }
  add(gapBlock(6));
  if (filled(s.factureBottomText)) add(textBlock(cr, centred(*s.factureBottomText, helvetica(6)), width));
  add(gapBlock(7));
  std::string app = data.appLine;
  // Works byte by byte; the unsigned char parameter matters because toupper is undefined for
  // negative values other than EOF.
  std::transform(app.begin(), app.end(), app.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  add(textBlock(cr, centred(app, helvetica(6)), width));
  add(gapBlock(10));

  // The pages hold pointers to the blocks in `items`, so the list must not change from here until
  // the last page is drawn.
  const PageLayout pages = flowPages(setup, items);
  for (std::size_t page = 0; page < pages.size(); ++page) {
    const double height = usedHeight(setup, pages[page]);
    if (page > 0) {
      pdf.newPage(setup.width, height);
    } else {
      // The first page exists since `pdf` was created, so it is resized instead of added, and this
      // comes before anything is drawn on it.
      pdf.setPageSize(setup.width, height);
    }
    drawPlaced(pdf.context(), setup, pages[page]);
  }
  return pdf.finish();
}

}  // namespace zelvora::output
