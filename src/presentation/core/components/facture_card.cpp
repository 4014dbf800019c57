/*
 * Draws invoice cards with their badges, lines, amounts and optional payment button, and opens the
 * menu that prints an invoice. The work is done in static functions on a Facture; the delegate's
 * overrides fetch the record from the index and pass it on. heightOf adds up the height that
 * layoutOf divides, so a changed size or gap must reach both. The lines' prices come from a cache
 * shared by the cards, which works them out again when the figures or rates behind them change.
 * Columns are measured from the texts before anything is drawn, so figures keep their width and
 * names give way.
 */
#include "presentation/core/components/facture_card.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <numeric>

#include "core/clock.h"
#include "core/number_text.h"
#include "domain/prices/price_rules.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/services/devis_facture_services.h"
#include "output/documents/document_rates.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_fonts.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/color_for.h"
#include "presentation/core/date_format.h"
#include "presentation/core/navigator.h"
#include "presentation/core/print_price.h"
#include "presentation/core/util/path/pdf_preview.h"
#include "presentation/core/x_button.h"
#include "presentation/core/palette.h"
#include "presentation/core/popover.h"
#include "presentation/core/widget_text.h"
#include "presentation/core/components/card_picture.h"

namespace zelvora {
namespace {

// These heights are summed in heightOf, while layoutOf writes some of the gaps and heights out as
// numbers (15, 18, 8, 30). Change both together, or the card's parts no longer fill its row.
constexpr int kTop = 66;        // badges, reference, client
constexpr int kDate = 15 + 18;  // gap and date
constexpr int kHeader = 8 + 30;
constexpr int kHead = 30;    // the amounts' titles
constexpr int kValues = 36;  // the amounts
constexpr int kRow = 36;
constexpr int kSeparator = 2;
// Gap, titles and figures: 15 + 30 + 36 = 81.
constexpr int kAmounts = 15 + kHead + kValues;
constexpr int kButton = 10 + 30;
constexpr int kPicture = 60;
constexpr int kPrint = 26;
// The columns of the lines table and their flex.
constexpr int kFlex[5] = {2, 1, 2, 2, 2};

QString qs(const std::string& s) { return QString::fromStdString(s); }

QFont fontOf(int pixels, int weight) {
  QFont f;
  f.setPixelSize(pixels);
  return AppFonts::weighted(f, weight);
}

QString twoDecimals(double v) { return plainAmount(v); }

// A text over at most two lines of `r`, cut with an ellipsis beyond.
void wrapped(QPainter& p, const QRect& r, const QString& text, const QColor& color, int pixels,
             int weight, Qt::Alignment align) {
  p.save();
  p.setPen(color);
  p.setFont(fontOf(pixels, weight));
  const QFontMetrics fm(p.font());
  QString shown = text;
  // Measures the text as wrapped in the width of `r`; it is shortened only if it comes out taller
  // than the rectangle.
  if (fm.boundingRect(r, Qt::TextWordWrap, text).height() > r.height()) {
    // elidedText thinks in one line, so it is given the length of two, less two average characters
    // for the room lost where a line breaks at a word. At 100 wide with characters of 6, that is
    // 188.
    shown = fm.elidedText(text, Qt::ElideRight, 2 * r.width() - 2 * fm.averageCharWidth());
  }
  p.drawText(r, static_cast<int>(align) | Qt::TextWordWrap, shown);
  p.restore();
}

// Without a list there is still one row, the zero row lineTexts makes; an empty list has none.
// Both the height and the layout count with this.
std::size_t lineCount(const Facture& f) { return f.equipements ? f.equipements->size() : 1; }

// Splits `width` by `flex`; a column narrower than its need takes the room
// from those with some to spare, the first column (the names) first, so a
// figure is never shortened while the row can hold it. Needs beyond the row
// give way in proportion: no column runs past the row's end.
std::vector<QRect> fitColumns(int left, int top, int width, int height,
                              const std::vector<int>& needs, const std::vector<int>& flex) {
  // `needs` and `flex` must have the same length. For 300 with equal flex and needs of 40, 150 and
  // 60, the shares are 100 each; the second is raised to 150 and the first gives up 50, which
  // leaves 50, 150 and 100.
  const std::size_t n = needs.size();
  int flexTotal = 0;
  for (int f : flex) flexTotal += f;
  std::vector<int> widths(n);
  int deficit = 0;
  for (std::size_t i = 0; i < n; ++i) {
    widths[i] = width * flex[i] / std::max(1, flexTotal);
    if (widths[i] < needs[i]) {
      deficit += needs[i] - widths[i];
      widths[i] = needs[i];
    }
  }
  // Goes from the left, so a column gives all it can spare before the next one is asked.
  for (std::size_t i = 0; i < n && deficit > 0; ++i) {
    const int spare = std::max(0, widths[i] - needs[i]);
    const int taken = std::min(spare, deficit);
    widths[i] -= taken;
    deficit -= taken;
  }
  // Nothing is left to spare, so the widths equal the needs and add up to about width + deficit.
  // Two needs of 150 in 200 leave a deficit of 100, and each becomes 150 * 200 / 300 = 100. The
  // 64-bit product avoids overflow.
  if (deficit > 0) {
    const int total = width + deficit;
    for (int& w : widths) w = static_cast<int>(std::int64_t(w) * width / std::max(1, total));
  }
  std::vector<QRect> rects;
  int x = left;
  for (std::size_t i = 0; i < n; ++i) {
    // The last column takes the pixels lost to integer division, so the row ends at its right
    // edge.
    const int w = i + 1 == n ? std::max(widths[i], left + width - x) : widths[i];
    rects.emplace_back(x, top, w, height);
    x += w;
  }
  return rects;
}

// The prices of the lines of the invoices drawn lately, worked out once per
// change of the invoice's figures or of the rates it is printed with, not at
// every paint: priced as sold (a later change of the structure's rates never
// changes an old invoice), and adding up to the stored total as the
// documents print them. On the window's thread only.
class PricedLines {
 public:
  // One cache for all cards, since the functions that draw them are static and have no delegate to
  // hold it.
  static PricedLines& shared() {
    static PricedLines lines;
    return lines;
  }

  // The lines of an invoice with a list of them.
  const std::vector<output::PrintedLine>& of(const Facture& f) {
    // Without an id there is nothing to keep the lines under. They go to unkept_, so the returned
    // reference holds only until the next call.
    if (!f.id) {
      unkept_ = workedOut(f);
      return unkept_;
    }
    // Without a current structure the key is built from unset rates.
    const std::shared_ptr<Structure> structure = SessionState::shared()->currentStructure;
    std::vector<double> key = keyOf(f, structure ? price::ratesOf(*structure) : price::Rates{});
    // The id finds the entry and the key decides whether it still applies; a change in any keyed
    // value falls through to a new calculation.
    if (const Entry* kept = kept_.object(*f.id); kept && kept->key == key) return kept->printed;
    auto entry = std::make_unique<Entry>(Entry{std::move(key), workedOut(f)});
    const auto cost = static_cast<qsizetype>(entry->bytes());
    // QCache deletes an object at once when its cost is above the maximum, which would leave the
    // returned reference dangling. Such lines are held aside instead.
    if (cost > kept_.maxCost()) {
      unkept_ = std::move(entry->printed);
      return unkept_;
    }
    // Taken before release() because the cache owns the entry from then on. Its cost is within the
    // limit, so the insertion may drop older entries but not this one.
    const Entry* held = entry.get();
    kept_.insert(*f.id, entry.release(), cost);
    return held->printed;
  }

 private:
  // The lines of thousands of cards.
  static constexpr qsizetype kMostHeld = qsizetype{4} << 20;

  struct Entry {
    // Stored as plain numbers so that one vector comparison tells whether the invoice or the rates
    // have changed.
    std::vector<double> key;
    std::vector<output::PrintedLine> printed;

    std::size_t bytes() const {
      // Counts the elements of both vectors, which is the part that grows with the number of
      // lines.
      return key.size() * sizeof(double) + printed.size() * sizeof(output::PrintedLine);
    }
  };

  // Starts from the rates the services give for printing this invoice, so the card's lines agree
  // with the documents.
  static std::vector<output::PrintedLine> workedOut(const Facture& f) {
    const price::Rates rates =
        output::documentRates(f, DevisFactureServices::printingRates(f));
    return output::printedLines(f, rates);
  }

  // What the lines' prices depend on, each value after whether it is set: the
  // lines, the stored totals and today's rates. The rates a sale made here was
  // priced with are kept with its invoice and never change.
  static std::vector<double> keyOf(const Facture& f, const price::Rates& rates) {
    // Reads the list without checking it, so the invoice must have one; lineTexts makes sure of
    // that before it asks.
    std::vector<double> key;
    // Two numbers per value keep unset apart from zero: unset gives 0, 0 and a stored zero gives
    // 1, 0.
    const auto add = [&key](const auto& value) {
      key.push_back(value ? 1 : 0);
      key.push_back(value ? static_cast<double>(*value) : 0);
    };
    for (const auto& item : *f.equipements) {
      // A missing item leaves a single 0, a present one a 1 and four pairs. Two present lines make
      // 2 * 9 numbers, and the five totals and rates add 10: 28 in all. A new input to the prices
      // has to be added to the key, or old lines stay on the card.
      key.push_back(item ? 1 : 0);
      if (!item) continue;
      add(item->prix);
      add(item->margeProduit);
      add(item->qteSelectionne);
      add(item->equipementType ? std::optional<int>(static_cast<int>(*item->equipementType))
                               : std::nullopt);
    }
    for (const auto& value :
         {f.montantTotal, f.montantTotalHt, f.remise, rates.margeProduit, rates.tva}) {
      add(value);
    }
    return key;
  }

  // By invoice id, costed in bytes of their keys and lines, the least drawn lately let go first.
  QCache<std::int64_t, Entry> kept_{kMostHeld};
  // The last result that could not be cached, overwritten by the next such one.
  std::vector<output::PrintedLine> unkept_;
};

struct Layout {
  QRect picture;  // empty without one
  QRect status, payement, print;
  QRect reference, client, date;
  int table = 0;    // top of the lines table
  int amounts = 0;  // top of the amounts table
  QRect pay;        // empty without the button
};

// Used for both the drawing and the clickable areas. Empty rectangles mark the parts this invoice
// doesn't have, and callers test for them.
Layout layoutOf(const QRect& card, const Facture& f, bool withPay) {
  Layout l;
  int x = card.left();
  if (f.documentLiee && !f.documentLiee->empty()) {
    l.picture = QRect(card.left(), card.top(), kPicture, kPicture);
    // The badges, reference and client move 70 pixels to the right of a picture; the date and the
    // tables keep the card's full width.
    x += kPicture + 10;
  }
  const QFont badge = fontOf(card_paint::kSmallestPixels, 500);
  const int statusWidth =
      QFontMetrics(badge).horizontalAdvance(FactureCard::statusLabel(f)) + 14;
  const int payementWidth =
      QFontMetrics(badge).horizontalAdvance(FactureCard::payementLabel(f)) + 14;
  l.print = QRect(card.right() - kPrint + 1, card.top(), kPrint, kPrint);
  // What is left for the two badges between the text's left edge and 8 pixels before the print
  // button.
  const int room = l.print.left() - 8 - x;
  const int both = statusWidth + 5 + payementWidth;
  // Badges too wide together shrink in proportion. For 120 and 115 in a room of 205, both is 240,
  // the first gets 200 * 120 / 240 = 100 and the second the remaining 100.
  const int sw = both <= room ? statusWidth : std::max(0, (room - 5) * statusWidth / both);
  const int pw = both <= room ? payementWidth : std::max(0, room - 5 - sw);
  l.status = QRect(x, card.top() + 2, sw, 20);
  l.payement = QRect(x + sw + 5, card.top() + 2, pw, 20);
  l.reference = QRect(x, card.top() + 26, card.right() - x + 1, 20);
  l.client = QRect(x, card.top() + 46, card.right() - x + 1, 18);
  int y = card.top() + kTop + 15;
  l.date = QRect(card.left(), y, card.width(), 18);
  y += 18 + 8;
  l.table = y;
  // The titles' 30 and then 38 per line, the same step by which paintFacture moves down.
  y += 30 + static_cast<int>(lineCount(f)) * (kRow + kSeparator);
  l.amounts = y + 15;
  if (FactureCard::offersPay(f, withPay)) {
    // Measured in the size and weight the pill is drawn with, plus 14 on either side.
    const int w = card_paint::textWidth(QStringLiteral("NOUVEAU PAYEMENT"),
                                        card_paint::kSmallestPixels, 600) + 28;
    l.pay = QRect(card.right() - w + 1, l.amounts + kHead + kValues + 10, w, 30);
  }
  return l;
}

}  // namespace

FactureCard::FactureCard(bool withPay, QObject* parent)
    : ActionCardDelegate(parent), withPay_(withPay) {}

// An absent remainder counts as 0 and offers no payment. heightOf and layoutOf both ask here, so
// the room for the button and the button itself come and go together.
bool FactureCard::offersPay(const Facture& f, bool withPay) {
  return withPay && price::toCents(f.resteApayer.value_or(0)) > 0;
}

QString FactureCard::statusLabel(const Facture& f) {
  return labelOf(f.factureStatus.value_or(FactureStatus::NON_PAYE));
}

// Falls back to the same status as statusLabel, so the colour and the text of the badge agree.
QColor FactureCard::statusColor(const Facture& f) {
  QColor c = QColor::fromRgba(color(f.factureStatus.value_or(FactureStatus::NON_PAYE)));
  c.setAlphaF(0.9f);
  return c;
}

QString FactureCard::payementLabel(const Facture& f) {
  return labelOf(f.payementType.value_or(PayementType::ESPECE));
}

// One entry per drawn row, in the order of the titles in paintFacture: name, quantity with its
// unit, unit price before tax, unit price with tax, total.
std::vector<FactureCard::LineTexts> FactureCard::lineTexts(const Facture& f) {
  std::vector<LineTexts> rows;
  if (!f.equipements) {
    rows.push_back({QString(), QStringLiteral("0"), twoDecimals(0), twoDecimals(0),
                    twoDecimals(0)});
    return rows;
  }
  // A reference into the cache, good until the next call on it; the texts are copied out of it
  // here.
  const std::vector<output::PrintedLine>& printed = PricedLines::shared().of(f);
  // Counts by position in the invoice's list because `printed` is read at that position, even
  // after a missing item was skipped.
  for (std::size_t i = 0; i < f.equipements->size(); ++i) {
    const auto& item = (*f.equipements)[i];
    if (!item) continue;
    rows.push_back({qs(item->name.value_or("")),
                    QString::number(item->qteSelectionne.value_or(0)) +
                        qs(item->unite.value_or("")),
                    twoDecimals(printed[i].unitBeforeTax), twoDecimals(printed[i].unitWithTax),
                    twoDecimals(printed[i].total)});
  }
  return rows;
}

// In the order of the four titles in paintFacture. What has been paid isn't read from a field but
// worked out from the total and the remainder.
QStringList FactureCard::amountTexts(const Facture& f) {
  return {qs(printPrice(f.montantTotal.value_or(0))), qs(printPrice(f.remise.value_or(0))),
          qs(printPrice(price::alreadyPaid(f.montantTotal, f.resteApayer))),
          qs(printPrice(f.resteApayer.value_or(0)))};
}

int FactureCard::heightOf(const Facture& f, bool withPay) {
  if (f.deleteAt) return 0;
  // One line and no button give 66 + 33 + 38 + 38 + 81 = 256, before the padding and the gap
  // between cards.
  int h = kTop + kDate + kHeader + static_cast<int>(lineCount(f)) * (kRow + kSeparator) + kAmounts;
  if (offersPay(f, withPay)) h += kButton;
  return h + 2 * kPadding + kGap;
}

std::vector<ActionCardDelegate::Area> FactureCard::areasOf(const QRect& card, const Facture& f,
                                                           bool withPay) {
  if (f.deleteAt) return {};
  const Layout l = layoutOf(card, f, withPay);
  std::vector<Area> areas;
  // The picture can be pressed only when a linked document gave it a place in the layout.
  if (!l.picture.isEmpty()) areas.push_back({QStringLiteral("picture"), l.picture});
  areas.push_back({QStringLiteral("print"), l.print});
  if (!l.pay.isEmpty()) areas.push_back({QStringLiteral("pay"), l.pay});
  return areas;
}

void FactureCard::paintFacture(QPainter& p, const QRect& card, const Facture& f, bool withPay,
                               const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (f.deleteAt) return;
  const Layout l = layoutOf(card, f, withPay);
  const QString client = qs(f.client ? f.client->nomComplet.value_or("") : "");
  if (!l.picture.isEmpty()) {
    // The first linked document's picture over the client's colour.
    const auto& first = f.documentLiee->front();
    card_paint::picture(p, l.picture,
                        {.address = qs(first ? first->urlLink.value_or("") : std::string()),
                         .ground = colorFor(client.toStdString()).toQColor(),
                         .radius = 10},
                        option, index);
  }
  card_paint::pill(p, l.status, statusColor(f), statusLabel(f), readableInk(statusColor(f)),
                   card_paint::kSmallestPixels, 5);
  // The badge's colours are looked up from its text, so changing a label also affects its colour.
  card_paint::pill(p, l.payement, statusBackground(payementLabel(f)), payementLabel(f),
                   statusInk(payementLabel(f)), card_paint::kSmallestPixels, 5);
  p.drawPixmap(l.print.topLeft(), AppIcons::glyph(Glyph::print, kDark, kPrint));
  card_paint::line(p, l.reference, qs(f.reference.value_or("")), kDark, 14, 800);
  card_paint::line(p, l.client, client, kDark, 12, 400);
  // An invoice without a creation date shows the present moment.
  const DateTime created = f.createAt.value_or(Clock::now());
  card_paint::line(p, l.date, qs(getLocalFullFormatDateTime1().format(created.toLocal())), kDark,
                   12, 500);

  // The lines.
  const QStringList titles{QStringLiteral("Nom"), QStringLiteral("Qte"),
                           QStringLiteral("Prix HT"), QStringLiteral("Prix"),
                           QStringLiteral("Total TTC")};
  const Qt::Alignment aligns[5] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter,
                                   Qt::AlignHCenter, Qt::AlignRight};
  // The figures' columns as wide as their widest figure; the names give way.
  const std::vector<LineTexts> lines = lineTexts(f);
  // The name column asks only for the width of its title and so is the one that shrinks; the
  // others start at 0 and grow with their figures.
  std::vector<int> needs{card_paint::textWidth(QStringLiteral("Nom"), 11, 800) + 6, 0, 0, 0, 0};
  for (const LineTexts& line : lines) {
    for (std::size_t i = 1; i < 5; ++i) {
      // Size and weight must match the drawing of the cells below, bold for columns 1 and 4. The
      // added 4 or 6 covers the insets of 1 or 2 on either side and leaves 2 to spare.
      needs[i] = std::max(needs[i], card_paint::textWidth(line[i], 12, i == 1 || i == 4 ? 800 : 400) +
                                        (i == 1 ? 4 : 6));
    }
  }
  const std::vector<int> flex(std::begin(kFlex), std::end(kFlex));
  // The titles and each row are split with the same needs and flex, which is what keeps the
  // columns aligned.
  auto header = fitColumns(card.left(), l.table, card.width(), 30, needs, flex);
  for (int i = 0; i < 5; ++i) {
    wrapped(p, header[static_cast<std::size_t>(i)].adjusted(1, 0, -1, 0), titles[i], kDark, 11,
            800, aligns[i] | Qt::AlignVCenter);
  }
  int y = l.table + 30;
  int row = 0;
  for (const LineTexts& line : lines) {
    const QRect band(card.left(), y, card.width(), kRow);
    // Tints the second row, the fourth and so on.
    if (row % 2 == 1) p.fillRect(band, QColor(0x21, 0x96, 0xF3, 8));
    auto cells = fitColumns(card.left(), y, card.width(), kRow, needs, flex);
    p.save();
    p.setPen(kDark);
    p.setFont(fontOf(12, 400));
    const QRect name = cells[0].adjusted(2, 1, -2, -1);
    const QFontMetrics fm(p.font());
    QString shown = line[0];
    // Names wrap over the row's height and are cut beyond it. Three average characters are held
    // back here because words break unevenly.
    if (fm.boundingRect(name, Qt::TextWordWrap, shown).height() > name.height()) {
      shown = fm.elidedText(shown, Qt::ElideRight, 2 * name.width() - 3 * fm.averageCharWidth());
    }
    p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, shown);
    p.restore();
    card_paint::line(p, cells[1].adjusted(1, 0, -1, 0), line[1], kDark, 12, 800,
                     Qt::AlignHCenter | Qt::AlignVCenter);
    card_paint::line(p, cells[2].adjusted(2, 0, -2, 0), line[2], kDark, 12, 400,
                     Qt::AlignHCenter | Qt::AlignVCenter);
    card_paint::line(p, cells[3].adjusted(2, 0, -2, 0), line[3], kDark, 12, 400,
                     Qt::AlignHCenter | Qt::AlignVCenter);
    card_paint::line(p, cells[4].adjusted(2, 0, -2, 0), line[4], kDark, 12, 800,
                     Qt::AlignRight | Qt::AlignVCenter);
    y += kRow;
    p.fillRect(QRect(card.left(), y, card.width(), kSeparator), QColor(0xEE, 0xEE, 0xF0));
    // Together with the step above, 38 per line, as layoutOf and heightOf count it.
    y += kSeparator;
    ++row;
  }

  // The amounts.
  const QRect head(card.left(), l.amounts, card.width(), kHead);
  p.fillRect(head, QColor(0xF4, 0x43, 0x36, 178));
  const QRect values(card.left(), l.amounts + kHead, card.width(), kValues);
  p.fillRect(values, QColor(0xEE, 0xEE, 0xF0));
  const QStringList heads{QStringLiteral("Total(TTC)"), QStringLiteral("Remise"),
                          QStringLiteral("Déjà payé"), QStringLiteral("Reste à payer")};
  const QStringList amounts = amountTexts(f);
  // Only the left and the width of these columns are used; the heights come from the two bands
  // above.
  const std::vector<QRect> quarters = amountColumns(card.left(), card.width(), amounts);
  for (int i = 0; i < 4; ++i) {
    const Qt::Alignment align = (i == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    const QRect column = quarters[static_cast<std::size_t>(i)];
    const QRect h(column.left() + 2, head.top(), column.width() - 4, head.height());
    wrapped(p, h, heads[i], kLight, card_paint::kSmallestPixels, 800, align);
    const QRect v(column.left() + 2, values.top(), column.width() - 4, values.height());
    // The weights must be those amountColumns measured with, 800 for the total and 400 for the
    // others.
    wrapped(p, v, amounts[i], kDark, 11, i == 0 ? 800 : 400, align);
  }

  if (!l.pay.isEmpty()) {
    card_paint::pill(p, l.pay, AppColors::primaryMain.toQColor(), QStringLiteral("NOUVEAU PAYEMENT"),
                     kDark, card_paint::kSmallestPixels, 8, QColor(0xC2, 0xC3, 0xC9));
  }
}

std::vector<QRect> FactureCard::amountColumns(int left, int width, const QStringList& amounts) {
  // Each amount on one line where the four fit; else each figure whole, its currency below it.
  std::vector<int> whole, figures;
  for (int i = 0; i < 4; ++i) {
    const int weight = i == 0 ? 800 : 400;
    whole.push_back(card_paint::textWidth(amounts[i], 11, weight) + 6);
    int widest = 0;
    // The widest single word is what a column needs once the text may break at its spaces: words
    // 60 and 25 wide give 60 + 6 = 66.
    for (const QString& word : amounts[i].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      widest = std::max(widest, card_paint::textWidth(word, 11, weight));
    }
    figures.push_back(widest + 6);
  }
  // One choice for the four columns: needs of 90 each fit on one line in 360, but in 340 they are
  // all measured by their widest word, and wrapped() breaks the text where a column is too narrow.
  const bool fits = std::accumulate(whole.begin(), whole.end(), 0) <= width;
  return fitColumns(left, 0, width, 0, fits ? whole : figures, {1, 1, 1, 1});
}

std::vector<ActionCardDelegate::Area> FactureCard::actionAreas(const QRect& card,
                                                               const QModelIndex& index) const {
  const Facture* f = recordOf<Facture>(index);
  return f ? areasOf(card, *f, withPay_) : std::vector<Area>{};
}

// The height depends on the invoice and not on the view's width, so the option isn't used. Without
// a record the base's card height stands in.
QSize FactureCard::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const Facture* f = recordOf<Facture>(index);
  return {1, f ? heightOf(*f, withPay_) : cardHeight()};
}

void FactureCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                            const QStyleOptionViewItem& option) const {
  if (const Facture* f = recordOf<Facture>(index)) paintFacture(p, card, *f, withPay_, option, index);
}

// Returns a reference to one shared object, so a handler replaced there is used by the menu from
// then on.
FacturePrintActions& facturePrintActions() {
  static FacturePrintActions actions{
      .a4 = [](const Facture& f) { pdfPreviewFacture(f); },
      .ticket = [](const Facture& f) { pdfPreviewFactureMini(f); },
  };
  return actions;
}

Popover* openFacturePrintMenu(QWidget* anchor, const Facture& facture) {
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(4, 4, 4, 4);
  auto entry = [content, column](const QString& label, const char* name) {
    auto* button = new QPushButton(label, content);
    // The name lets the entry be found among the content's children.
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #131313; text-align: left;"
                                         " padding: 6px 8px; border: none; font-size: 12px; }"
                                         "QPushButton:hover { background: rgba(0,0,0,20); }"));
    column->addWidget(button);
    return button;
  };
  QPushButton* a4 = entry(QStringLiteral("Grand format (A4)"), "a4");
  QPushButton* ticket = entry(QStringLiteral("Petit format (A3)"), "ticket");
  column->addStretch();
  // The click handlers are connected before the popover exists, so they share a holder that is
  // filled after opening. The QPointer in it turns null if the popover is destroyed first.
  auto menu = std::make_shared<QPointer<Popover>>();
  // The invoice is captured by value because the menu can outlive the caller's reference. With
  // `content` as context, the connection ends when the content is destroyed.
  QObject::connect(a4, &QPushButton::clicked, content, [facture, menu] {
    // Closed first: left beneath the preview, it would take the first tap after it.
    if (*menu) (*menu)->dismiss();
    // The action is looked up at the moment of the click, and an empty one is skipped.
    if (facturePrintActions().a4) facturePrintActions().a4(facture);
  });
  QObject::connect(ticket, &QPushButton::clicked, content, [facture] {
    if (facturePrintActions().ticket) facturePrintActions().ticket(facture);
    Navigator::instance().back();
  });
  *menu = Popover::open(anchor, content, {.size = QSize(160, 100), .background = kLight});
  return *menu;
}

}  // namespace zelvora
