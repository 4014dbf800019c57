/*
 * Draws product cards for an item view and gives their heights and clickable areas. rowOf keeps
 * the texts and widths worked out for a product under its id and compares them with the record's
 * present values before handing them out. tableOf flows the five figures into cells for a given
 * width, and layoutOf places those cells with the other parts. Painting and hit areas both go
 * through layoutOf, so a click lands on what was drawn. The kept data is mutable because the view
 * calls const methods. In a long list sizeHint may answer with an estimate, which paintCard puts
 * right by signalling a new height.
 */
#include "presentation/core/components/equipement_card.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "core/list/record_list_model.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "core/module_loader.h"
#include "output/documents_module.h"
#include "infrastructure/session/session_view.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_fonts.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/color_for.h"
#include "presentation/core/print_price.h"
#include "presentation/core/x_button.h"
#include "presentation/core/palette.h"
#include "presentation/core/components/card_picture.h"

namespace zelvora {
namespace {

constexpr int kImage = 70;
// The bars and the code's text are stacked, 64 pixels together; layoutOf starts the table 14 below
// them, so 78 under the card's top.
constexpr int kBarsHeight = 50;
constexpr int kCodeTextHeight = 14;
constexpr int kSaleButtonHeight = 28;
// Used to measure in rowOf, to cut in tableOf and to draw in paintCard. The three must agree, or a
// heading is cut for another size than it is drawn in.
constexpr int kHeadingPixels = card_paint::kSmallestPixels;
// The order is that of Row::values, and tableOf and paintCard walk both with one index. Moving a
// heading means moving its value in rowOf too.
const std::array<QString, 5> kHeadings{
    QStringLiteral("Prix d'achat"), QStringLiteral("Prix de vente"),
    QStringLiteral("Prix de vente(TTC)"), QStringLiteral("En stock"),
    QStringLiteral("Qte initiale")};

// The weight is cast straight to QFont::Weight, so callers pass it on that enum's scale, 400 being
// normal.
QFont saleFont(int pixelSize, int weight = 400, bool italic = false) {
  QFont f;
  f.setPixelSize(pixelSize);
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setItalic(italic);
  return f;
}

// The code's bars `size` big at `ratio`; null when they cannot be made.
QPixmap equipementBars(QSize size, qreal ratio, const std::string& code) {
  std::vector<bool> modules;
  try {
    // One entry per module of the symbol; true is a dark one.
    modules = output::documents().code128Modules(code);
  } catch (const ModuleUnavailable&) {
    return {};  // logged by the loader; the card shows the code's text alone
  }
  // Also keeps the division below from having zero modules.
  if (modules.empty() || size.isEmpty()) return {};
  // The pixmap has `ratio` times the pixels, and setting its device pixel ratio lets the painter
  // go on in logical units. At ratio 2, a size of 100 x 50 gives 200 x 100 pixels, still drawn as
  // 100 x 50.
  QPixmap bars((QSizeF(size) * ratio).toSize());
  bars.setDevicePixelRatio(ratio);
  // A new pixmap's content is undefined until it is filled. Transparent lets the card's own fill,
  // tinted or not, show between the bars.
  bars.fill(Qt::transparent);
  QPainter p(&bars);
  // Kept fractional so that the symbol fills the width exactly: 120 modules over 150 pixels are
  // 1.25 wide. Rounding here would add up along the symbol.
  const double module = static_cast<double>(size.width()) / static_cast<double>(modules.size());
  for (std::size_t i = 0; i < modules.size(); ++i) {
    if (!modules[i]) continue;
    p.fillRect(QRectF(module * static_cast<double>(i), 0, module, size.height()), kDark);
  }
  return bars;
}

// The font card_paint::line writes in.
QFont equipementLineFont(int pixels, int weight) {
  QFont f;
  f.setPixelSize(pixels);
  return AppFonts::weighted(f, weight);
}

// `text` already cut to `rect`, as card_paint::line writes it.
void equipementLine(QPainter& p, const QRect& rect, const QString& text, const QColor& color,
                    const QFont& font) {
  p.save();
  p.setPen(color);
  p.setFont(font);
  p.drawText(rect, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), text);
  p.restore();
}

// Returns a reference, so absent text needs a static to refer to. Absent and empty text come out
// equal, which rowOf relies on when it compares a record with a kept row.
const std::string& equipementText(const std::optional<std::string>& text) {
  static const std::string none;
  return text ? *text : none;
}

// `text` broken at spaces into at most `most` lines of `width`; the last keeps
// the rest (its painter shortens it).
QStringList wrappedLines(const QString& text, int pixels, int weight, int width, int most) {
  // Measured with the same pixels and weight as the drawing; a line that fits here must also fit
  // when painted.
  const auto advance = [&](const QString& t) { return card_paint::textWidth(t, pixels, weight); };
  QStringList lines;
  QString rest = text.trimmed();
  // Stops one line short of `most`, so the rest becomes the last line whatever its length. With
  // `most` at 1 the loop doesn't run and the trimmed text comes back whole.
  while (!rest.isEmpty() && lines.size() + 1 < most && advance(rest) > width) {
    int cut = static_cast<int>(rest.size());
    // Backs up from the end to the previous space until the piece fits, or by one character where
    // there is no space left to use. If 8 characters of "Table basse" fit, the cut goes from 11 to
    // the space at 5: "Table", then "basse".
    while (cut > 0 && advance(rest.left(cut)) > width) {
      // Searching from cut - 1 skips the space the last round stopped at; searching from cut would
      // find it again and never move on.
      const int space = static_cast<int>(rest.lastIndexOf(QLatin1Char(' '), cut - 1));
      cut = space > 0 ? space : cut - 1;
    }
    // Not even one character fits. Leaving here avoids pushing empty lines without end, and the
    // rest is returned as one line.
    if (cut <= 0) break;
    lines.push_back(rest.left(cut));
    rest = rest.mid(cut).trimmed();
  }
  if (!rest.isEmpty()) lines.push_back(rest);
  return lines;
}

}  // namespace

// One product's card as worked out for the frames that show it.
struct EquipementCard::Row {
  // What it was worked out from.
  std::string name, description, unite, currency;
  // Kept as an optional, unlike the texts above, so it is compared exactly as the record holds it.
  std::optional<std::string> codeBar;
  std::int64_t id = 0;
  // The sale prices are stored as the services computed them, so a change in their result is
  // noticed even when the record's own fields stay the same.
  double purchase = 0, sale = 0, saleWithTax = 0;
  std::optional<std::int64_t> left, initial;

  // The texts, and each figure's width with its gap.
  QString nameText, code;
  bool codeFromId = false;
  QColor ground;
  std::array<QString, 5> values;
  // Each figure's width in whole pixels, with kColumnGap included; it doesn't depend on the card's
  // width.
  std::array<int, 5> needs{};
  // The figures' cells at tableWidth.
  int tableWidth = -1;
  // One inner list per table row. Read row after row, the cells follow the order of kHeadings. The
  // starting width of -1 matches no real card, so the first call works them out.
  std::vector<std::vector<QRect>> table;
  // The name's and the description's lines, cut to textWidth.
  int textWidth = -1;
  QStringList nameLines, descriptionLines;
  // The headings and figures cut to the cells at tableWidth.
  std::array<QString, 5> headings, figures;
  // The bars, as big as barsSize at barsRatio.
  QSize barsSize;
  // No device has the ratio 0, so the first paint makes the bars.
  qreal barsRatio = 0;
  QPixmap bars;
};

EquipementCard::EquipementCard(EquipementCardOptions options, QObject* parent)
    : ActionCardDelegate(parent), options_(options) {}

// Defined here because deleting the unique_ptr<Row> entries needs the complete Row, which the
// header only declares.
EquipementCard::~EquipementCard() = default;

// An empty code counts as missing. With neither a code nor an id the result is "0".
std::string EquipementCard::codeOf(const Equipement& e) {
  if (e.codeBar && !e.codeBar->empty()) return *e.codeBar;
  return std::to_string(e.id.value_or(0));
}

// Has to test the same condition as codeOf, or an id would be drawn in the style of a real code.
bool EquipementCard::codeFromId(const Equipement& e) { return !e.codeBar || e.codeBar->empty(); }

// Counts QString units rather than bytes, so an accented letter isn't counted twice. 13 characters
// give 130, 4 give the minimum of 100.
int EquipementCard::barcodeWidth(const std::string& code) {
  return std::max(100, 10 * static_cast<int>(QString::fromStdString(code).size()));
}

// The negated "less than" makes equality an alert: a level of 5 with 5 left is true, with 6 left
// false. With both values empty, 0 against 0 is an alert too.
bool EquipementCard::atAlert(const Equipement& e) {
  return !(e.qteAlertStock.value_or(0) < e.qteRestante.value_or(0));
}

QString EquipementCard::quantityText(const std::optional<std::int64_t>& quantity,
                                     const std::optional<std::string>& unite) {
  return QString::number(static_cast<double>(quantity.value_or(0)), 'f', 2) +
         QString::fromStdString(unite.value_or(""));
}

QString EquipementCard::purchaseText(const Equipement& e) {
  return QString::fromStdString(printPrice(e.prix.value_or(0), {.full = true}));
}

QString EquipementCard::saleText(const Equipement& e) {
  return QString::fromStdString(printPrice(EquipementServices::getProduitPrise(e), {.full = true}));
}

QString EquipementCard::saleWithTaxText(const Equipement& e) {
  return QString::fromStdString(
      printPrice(EquipementServices::getProduitPriseWithTva(e), {.full = true}));
}

// orderAccess_ starts false, so the button stays hidden until setOrderAccess(true), even with the
// option on and a supplier present.
bool EquipementCard::showsOrder(const Equipement& e) const {
  return options_.showCommandeMenu && orderAccess_ && e.fourniseurUserAccount != nullptr;
}

// QRect::right() and bottom() are the last pixel inside, hence the +1 and -1 in the sums. Needs
// the row for its code's length and for the number of table rows at this width.
EquipementCard::Layout EquipementCard::layoutOf(const QRect& card, Row& row) const {
  Layout l;
  l.image = QRect(card.left(), card.top(), kImage, kImage);
  // A narrow card keeps room for the name: the bars take at most a third of it.
  const int codeWidth = std::min(std::max(100, 10 * static_cast<int>(row.code.size())),
                                 std::max(100, card.width() / 3 - 10));
  // 28 wide from right() - 27, so it ends on the card's last column. The bars are placed from it,
  // and the texts end 8 pixels before the bars.
  l.label = QRect(card.right() - 27, card.top(), 28, 28);
  l.barcode = QRect(l.label.left() - 6 - codeWidth, card.top(), codeWidth,
                    kBarsHeight + kCodeTextHeight);
  // The picture's last column plus 11 leaves a gap of 10 pixels. The name and the description
  // start here and share one width, which lets Row::textWidth stand for both.
  const int textLeft = l.image.right() + 11;
  l.name = QRect(textLeft, card.top(), std::max(0, l.barcode.left() - 8 - textLeft), 22);
  l.description =
      QRect(textLeft, card.top() + 24, std::max(0, l.barcode.left() - 8 - textLeft), 34);
  const int tableTop = card.top() + kBarsHeight + kCodeTextHeight + 14;
  l.table = QRect(card.left(), tableTop, card.width(),
                  kTableRow * static_cast<int>(tableOf(row, card.width()).size()));
  // The buttons hang from the card's bottom, so they move down with each further table row that
  // sizeHint adds.
  const int buttons = card.bottom() + 1 - kSaleButtonHeight;
  l.remove = QRect(card.right() - 95, buttons, 96, kSaleButtonHeight);
  l.edit = QRect((options_.remove ? l.remove.left() - 8 : card.right() + 1) - 84, buttons, 84,
                 kSaleButtonHeight);
  // The order button goes to the left of the leftmost button offered. Rectangles are worked out
  // even for buttons that aren't offered, so users of the layout must check the options first.
  const int beforeOrder = options_.edit ? l.edit.left() : options_.remove ? l.remove.left()
                                                                           : card.right() + 1;
  l.order = QRect(beforeOrder - 8 - 104, buttons, 104, kSaleButtonHeight);
  return l;
}

// The reference holds until the entry is remade or rows_ is cleared, which a later call can do.
// Entries sit behind unique_ptr, so adding other products doesn't move them.
EquipementCard::Row& EquipementCard::rowOf(const Equipement& e) const {
  // Widths measured in another application font are wrong.
  if (!(measuredIn_ == QApplication::font())) {
    rows_.clear();
    measuredIn_ = QApplication::font();
  }
  // The currency belongs to the session, not the record; comparing it makes the price texts follow
  // a change of session.
  const std::optional<std::string> currency = SessionView::current().currencyCode();
  const double sale = EquipementServices::getProduitPrise(e);
  const double saleWithTax = EquipementServices::getProduitPriseWithTva(e);
  // operator[] adds an empty slot for an unknown id, so a null slot means a product not kept yet.
  // Products without an id share slot 0 and replace one another when their values differ.
  std::unique_ptr<Row>& slot = rows_[e.id.value_or(0)];
  const auto same = [&](const Row& r) {
    return r.name == equipementText(e.name) && r.description == equipementText(e.description) &&
           r.codeBar == e.codeBar && r.id == e.id.value_or(0) &&
           r.unite == equipementText(e.unite) && r.currency == equipementText(currency) &&
           r.purchase == e.prix.value_or(0) && r.sale == sale && r.saleWithTax == saleWithTax &&
           r.left == e.qteRestante && r.initial == e.qteInitial;
  };
  if (slot && same(*slot)) return *slot;
  // The size already counts the slot just added. Clearing destroys the slot that `slot` refers to,
  // so the work restarts in a new call, which ends because the map then holds a single entry.
  if (!slot && rows_.size() > kKeptRows) {
    // A bound on what is kept; the row asked for is made again below.
    rows_.clear();
    // These ids name rows that have just been dropped.
    withBars_.clear();
    return rowOf(e);
  }
  auto r = std::make_unique<Row>();
  r->name = equipementText(e.name);
  r->description = equipementText(e.description);
  r->unite = equipementText(e.unite);
  r->currency = equipementText(currency);
  r->codeBar = e.codeBar;
  r->id = e.id.value_or(0);
  r->purchase = e.prix.value_or(0);
  r->sale = sale;
  r->saleWithTax = saleWithTax;
  r->left = e.qteRestante;
  r->initial = e.qteInitial;
  r->nameText = QString::fromStdString(r->name);
  r->code = QString::fromStdString(codeOf(e));
  r->codeFromId = codeFromId(e);
  r->ground = colorFor(r->name).toQColor();
  // Same order as kHeadings.
  r->values = {purchaseText(e), saleText(e), saleWithTaxText(e),
               quantityText(e.qteRestante, e.unite), quantityText(e.qteInitial, e.unite)};
  // Whole pixels rounded up: a text a fraction wider than its cell is elided.
  const QFontMetricsF figures(equipementLineFont(kFigurePixels, 700));
  const QFontMetricsF headings(equipementLineFont(kHeadingPixels, 400));
  for (std::size_t i = 0; i < r->values.size(); ++i) {
    // The wider of figure and heading decides. A figure 71.3 wide over a heading 60 wide needs 72
    // + 6 = 78.
    r->needs[i] = static_cast<int>(std::ceil(std::max(figures.horizontalAdvance(r->values[i]),
                                                      headings.horizontalAdvance(kHeadings[i])))) +
                  kColumnGap;
  }
  // Replaces and frees an outdated entry, along with its wrapped lines and bars, which are then
  // made again when painted.
  slot = std::move(r);
  return *slot;
}

QSize EquipementCard::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // In a short list the record is fetched and the height is exact. In a long one it is only peeked
  // at, and a row without a record gets an estimate.
  const bool shortList = KeptRowHeights::exact(index);
  const Equipement* e =
      shortList ? recordOf<Equipement>(index) : RecordListModel::peekAt<Equipement>(index);
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  if (!e && !shortList) {
    // Not built yet: the figures kept since it was drawn, else the height of
    // the last card measured at this width (one row of figures at first).
    if (view == nullptr) return {1, kHeight};
    // The height has to be worked out for the content width the card is laid out in, not for the
    // viewport's, because the number of table rows depends on it.
    const int width = contentRect(QRect(0, 0, view->viewport()->width(), kHeight)).width();
    const auto kept = rows_.find(index.data(RecordListModel::IdRole).toLongLong());
    if (kept == rows_.end() || !kept->second) {
      return {1, lastMeasured_.first == width ? lastMeasured_.second : kHeight};
    }
    // kHeight already holds one table row, hence the -1: figures on two rows give 186 + 44 = 230.
    return {1, kHeight + kTableRow * (static_cast<int>(tableOf(*kept->second, width).size()) - 1)};
  }
  // As wide as the view gives; never wider, so nothing is cut on the right.
  if (!e || e->deleteAt) return {1, 0};
  // The figures take more rows on a narrow card.
  if (view == nullptr) return {1, kHeight};
  const int width = contentRect(QRect(0, 0, view->viewport()->width(), kHeight)).width();
  const int height =
      kHeight + kTableRow * (static_cast<int>(tableOf(rowOf(*e), width).size()) - 1);
  // Becomes the estimate for rows not built yet, as long as the width stays the same.
  lastMeasured_ = {width, height};
  return {1, height};
}

// Worked out again only when the width changes. A remade Row starts at -1, so changed figures
// can't meet old cells.
const std::vector<std::vector<QRect>>& EquipementCard::tableOf(Row& r, int width) {
  if (r.tableWidth == width) return r.table;
  // Each figure takes the width it needs; the figures flow onto further rows
  // rather than shorten, and each row's figures share what is left over.
  std::vector<std::vector<int>> rows{{}};
  int used = 0;
  for (std::size_t i = 0; i < r.needs.size(); ++i) {
    const int need = r.needs[i];
    // The test for an empty row lets a figure wider than the table have a row to itself instead of
    // leaving an empty one before it. Needs of 90, 80, 110, 70 and 80 in 300 give 280 on the first
    // row and 150 on the second.
    if (!rows.back().empty() && used + need > width) {
      rows.emplace_back();
      used = 0;
    }
    rows.back().push_back(static_cast<int>(i));
    used += need;
  }
  std::vector<std::vector<QRect>> out;
  int y = 0;
  for (const auto& row : rows) {
    int total = 0;
    for (int i : row) total += r.needs[static_cast<std::size_t>(i)];
    const int spare = std::max(0, width - total);
    std::vector<QRect> cells;
    int x = 0;
    for (std::size_t k = 0; k < row.size(); ++k) {
      // The division drops a remainder, which the last cell takes up so the row ends at `width`.
      // For 90, 80 and 110 in 300, spare is 20, or 6 each: 96, 86, then 118 instead of 116.
      int w = r.needs[static_cast<std::size_t>(row[k])] + spare / static_cast<int>(row.size());
      if (k + 1 == row.size()) w = std::max(w, width - x);
      cells.emplace_back(x, y, w, kTableRow);
      x += w;
    }
    out.push_back(std::move(cells));
    y += kTableRow;
  }
  // The headings and figures in their cells: each cell is as wide as both.
  const QFontMetrics figures(equipementLineFont(kFigurePixels, 700));
  // Runs on across the rows; figures were placed in order, so the i-th cell belongs to the i-th
  // heading and value.
  std::size_t i = 0;
  for (const auto& row : out) {
    for (const QRect& cell : row) {
      const int room = cell.width() - kColumnGap;
      r.headings[i] = QFontMetrics(equipementLineFont(kHeadingPixels, 400))
                          .elidedText(kHeadings[i], Qt::ElideRight, room);
      r.figures[i] = figures.elidedText(r.values[i], Qt::ElideRight, room);
      ++i;
    }
  }
  // The width is recorded along with the cells and the cut texts, since it vouches for both.
  r.table = std::move(out);
  r.tableWidth = width;
  return r.table;
}

// The alert goes before the base class's fill. Without a record the base decides.
QColor EquipementCard::cardFill(const QModelIndex& index) const {
  const Equipement* e = recordOf<Equipement>(index);
  if (e && atAlert(*e)) return kAlertTint;
  return ActionCardDelegate::cardFill(index);
}

// Built on the same layoutOf and the same conditions as paintCard; a button added to one must be
// added to the other. A missing or deleted record offers nothing.
std::vector<ActionCardDelegate::Area> EquipementCard::actionAreas(const QRect& card,
                                                                  const QModelIndex& index) const {
  const Equipement* e = recordOf<Equipement>(index);
  if (!e || e->deleteAt) return {};
  const Layout l = layoutOf(card, rowOf(*e));
  std::vector<Area> areas{{QStringLiteral("label"), l.label}};
  if (showsOrder(*e)) areas.push_back({QStringLiteral("order"), l.order});
  if (options_.edit) areas.push_back({QStringLiteral("edit"), l.edit});
  if (options_.remove) areas.push_back({QStringLiteral("delete"), l.remove});
  return areas;
}

void EquipementCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                               const QStyleOptionViewItem& option) const {
  const Equipement* e = recordOf<Equipement>(index);
  if (!e) return;
  // Comes before the deleted check so that a deleted row laid out with an estimated height is
  // signalled as well and shrinks to 0. The signal isn't const, hence the cast.
  if (KeptRowHeights::longList(index) &&
      sizeHint(option, index).height() != option.rect.height()) {
    // Laid out before its record was built: laid out again with its own height.
    emit const_cast<EquipementCard*>(this)->sizeHintChanged(index);
  }
  if (e->deleteAt) return;
  // Taken after the signal: a receiver may measure rows, and rowOf can then free entries.
  Row& r = rowOf(*e);
  const Layout l = layoutOf(card, r);

  // The product's picture, or its ground with the name's initial.
  card_paint::picture(p, l.image,
                      {.address = QString::fromStdString(e->urlMedia.value_or("")),
                       .ground = r.ground,
                       .initialOf = r.nameText,
                       .radius = 10},
                      option, index);

  // The name on up to two lines; the description in the lines left.
  if (r.textWidth != l.name.width()) {
    const int width = l.name.width();
    // Wrapping leaves the last line uncut, so the elision below is what keeps a long name within
    // two lines.
    QStringList names = wrappedLines(r.nameText, 15, 700, width, 2);
    const QFontMetrics nameMetrics(equipementLineFont(15, 700));
    for (QString& text : names) text = nameMetrics.elidedText(text, Qt::ElideRight, width);
    QStringList descriptions;
    if (!r.description.empty()) {
      // simplified() turns line breaks into single spaces; otherwise one wrapped line could be
      // drawn as several.
      const QString text = QString::fromStdString(r.description).simplified();
      const int top = std::max(l.description.top(),
                               l.name.top() + 20 * static_cast<int>(names.size()) + 2);
      // Lines are 17 high within a box ending 58 below the card's top. A name on one line starts
      // the text at 24, so (58 - 24) / 17 = 2 lines; a name on two lines starts it at 42, which
      // gives 0, raised to 1.
      const int lines = std::max(1, (l.description.bottom() + 1 - top) / 17);
      descriptions = wrappedLines(text, 12, 400, l.description.width(), lines);
      const QFontMetrics metrics(equipementLineFont(12, 400));
      for (QString& part : descriptions) {
        part = metrics.elidedText(part, Qt::ElideRight, l.description.width());
      }
    }
    r.nameLines = std::move(names);
    r.descriptionLines = std::move(descriptions);
    r.textWidth = width;
  }
  const QFont nameFont = equipementLineFont(15, 700);
  int textTop = l.name.top();
  for (const QString& text : r.nameLines) {
    equipementLine(p, QRect(l.name.left(), textTop, l.name.width(), 20), text, kDark, nameFont);
    textTop += 20;
  }
  if (!r.descriptionLines.isEmpty()) {
    const QFont font = equipementLineFont(12, 400);
    // Must come to the same top as the one the number of lines was worked out from.
    int y = std::max(l.description.top(), textTop + 2);
    for (const QString& part : r.descriptionLines) {
      equipementLine(p, QRect(l.description.left(), y, l.description.width(), 17), part,
                     QColor(0x49, 0x4C, 0x5D), font);
      y += 17;
    }
  }

  // The code as a symbol, its text under the bars, and the label's print button.
  const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const QSize barsSize(l.barcode.width(), kBarsHeight);
  // Also remade when the card is drawn on a device with another pixel ratio. The size is stored
  // even if no bars could be made, so a failure isn't retried at each paint.
  if (r.barsSize != barsSize || r.barsRatio != ratio) {
    r.bars = equipementBars(barsSize, ratio, codeOf(*e));
    r.barsSize = barsSize;
    r.barsRatio = ratio;
    // Only the rows drawn last keep their bars.
    withBars_.push_back(e->id.value_or(0));
    if (withBars_.size() > kRowsWithBars) {
      // The oldest id may have no row any more, or may be the row being drawn, whose new bars must
      // stay.
      if (auto old = rows_.find(withBars_.front()); old != rows_.end() && old->second.get() != &r) {
        old->second->bars = QPixmap();
        // Resetting the size as well is what makes the next paint build the bars again.
        old->second->barsSize = QSize();
      }
      withBars_.pop_front();
    }
  }
  if (!r.bars.isNull()) p.drawPixmap(l.barcode.topLeft(), r.bars);
  p.save();
  p.setPen(r.codeFromId ? kGrey : kDark);
  p.setFont(saleFont(11, 400, r.codeFromId));
  p.drawText(QRect(l.barcode.left(), l.barcode.top() + kBarsHeight, l.barcode.width(),
                   kCodeTextHeight),
             Qt::AlignCenter, r.code);
  p.restore();
  // Made once and kept; 24 pixels in an area of 28 explain the offset of 2 below.
  if (printGlyph_.isNull()) printGlyph_ = AppIcons::glyph(Glyph::print, kDark, 24);
  p.drawPixmap(l.label.left() + 2, l.label.top() + 2, printGlyph_);

  // The prices and quantities under their headings.
  const QFont figureFont = equipementLineFont(kFigurePixels, 700);
  std::size_t i = 0;
  // The table is as wide as the card, the width layoutOf already asked for, so this returns the
  // kept cells and the texts cut to them.
  for (const auto& row : tableOf(r, l.table.width())) {
    for (const QRect& cell : row) {
      const QRect at = cell.translated(l.table.topLeft());
      const int room = at.width() - kColumnGap;
      equipementLine(p, QRect(at.left(), at.top(), room, 18), r.headings[i], kGrey,
                     equipementLineFont(kHeadingPixels, 400));
      equipementLine(p, QRect(at.left(), at.top() + 20, room, 22), r.figures[i], kDark,
                     figureFont);
      ++i;
    }
  }

  // The same test as in actionAreas, so the button is drawn exactly when it can be pressed.
  if (showsOrder(*e)) {
    card_paint::pill(p, l.order, AppColors::primaryMain.toQColor(), QStringLiteral("COMMANDER"),
                     kDark, card_paint::kSmallestPixels, 8, QColor(0xC2, 0xC3, 0xC9));
  }
  if (options_.edit) {
    card_paint::pill(p, l.edit, QColor(0x2C, 0x85, 0x1E), QStringLiteral("MODIFER"), kLight,
                     card_paint::kSmallestPixels, 8);
  }
  if (options_.remove) {
    card_paint::pill(p, l.remove, XButton::deleteRed(), QStringLiteral("SUPPRIMER"), kLight,
                     card_paint::kSmallestPixels, 8);
  }
}

}  // namespace zelvora
