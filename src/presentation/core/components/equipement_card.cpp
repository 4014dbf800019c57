#include "presentation/core/components/equipement_card.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QTextOption>
#include <algorithm>

#include "infrastructure/dal/services/equipement_services.h"
#include "core/module_loader.h"
#include "output/documents_module.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/color_for.h"
#include "presentation/core/print_price.h"
#include "presentation/core/x_button.h"
#include "presentation/core/palette.h"
#include "presentation/core/components/card_picture.h"

namespace zelvora {

using palette::kDark;
using palette::kGrey;
using palette::kLight;
namespace {

constexpr int kImage = 70;
constexpr int kBarsHeight = 50;
constexpr int kCodeTextHeight = 14;
constexpr int kSaleButtonHeight = 28;

QFont saleFont(int pixelSize, int weight = 400, bool italic = false) {
  QFont f;
  f.setPixelSize(pixelSize);
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setItalic(italic);
  return f;
}

void paintBars(QPainter& p, const QRect& box, const std::string& code) {
  std::vector<bool> modules;
  try {
    modules = output::documents().code128Modules(code);
  } catch (const ModuleUnavailable&) {
    return;  // logged by the loader; the card shows the code's text alone
  }
  if (modules.empty()) return;
  const double module = static_cast<double>(box.width()) / static_cast<double>(modules.size());
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  for (std::size_t i = 0; i < modules.size(); ++i) {
    if (!modules[i]) continue;
    const double x = box.left() + module * static_cast<double>(i);
    p.fillRect(QRectF(x, box.top(), module, box.height()), kDark);
  }
  p.restore();
}

// `text` broken at spaces into at most `most` lines of `width`; the last keeps
// the rest (its painter shortens it).
QStringList wrappedLines(const QString& text, int pixels, int weight, int width, int most) {
  const auto advance = [&](const QString& t) { return card_paint::textWidth(t, pixels, weight); };
  QStringList lines;
  QString rest = text.trimmed();
  while (!rest.isEmpty() && lines.size() + 1 < most && advance(rest) > width) {
    int cut = static_cast<int>(rest.size());
    while (cut > 0 && advance(rest.left(cut)) > width) {
      const int space = static_cast<int>(rest.lastIndexOf(QLatin1Char(' '), cut - 1));
      cut = space > 0 ? space : cut - 1;
    }
    if (cut <= 0) break;
    lines.push_back(rest.left(cut));
    rest = rest.mid(cut).trimmed();
  }
  if (!rest.isEmpty()) lines.push_back(rest);
  return lines;
}

}  // namespace

EquipementCard::EquipementCard(EquipementCardOptions options, QObject* parent)
    : ActionCardDelegate(parent), options_(options) {}

std::string EquipementCard::codeOf(const Equipement& e) {
  if (e.codeBar && !e.codeBar->empty()) return *e.codeBar;
  return std::to_string(e.id.value_or(0));
}

bool EquipementCard::codeFromId(const Equipement& e) { return !e.codeBar || e.codeBar->empty(); }

int EquipementCard::barcodeWidth(const std::string& code) {
  return std::max(100, 10 * static_cast<int>(QString::fromStdString(code).size()));
}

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

bool EquipementCard::showsOrder(const Equipement& e) const {
  return options_.showCommandeMenu && orderAccess_ && e.fourniseurUserAccount != nullptr;
}

EquipementCard::Layout EquipementCard::layoutOf(const QRect& card, const Equipement& e) const {
  Layout l;
  l.image = QRect(card.left(), card.top(), kImage, kImage);
  const int codeWidth = std::min(barcodeWidth(codeOf(e)), std::max(100, card.width() / 2 - 40));
  l.label = QRect(card.right() - 27, card.top(), 28, 28);
  l.barcode = QRect(l.label.left() - 6 - codeWidth, card.top(), codeWidth,
                    kBarsHeight + kCodeTextHeight);
  const int textLeft = l.image.right() + 11;
  l.name = QRect(textLeft, card.top(), std::max(0, l.barcode.left() - 8 - textLeft), 22);
  l.description =
      QRect(textLeft, card.top() + 24, std::max(0, l.barcode.left() - 8 - textLeft), 34);
  const int tableTop = card.top() + kBarsHeight + kCodeTextHeight + 14;
  l.table = QRect(card.left(), tableTop, card.width(),
                  kTableRow * static_cast<int>(tableRows(card.width(), e).size()));
  const int buttons = card.bottom() + 1 - kSaleButtonHeight;
  l.remove = QRect(card.right() - 95, buttons, 96, kSaleButtonHeight);
  l.edit = QRect((options_.remove ? l.remove.left() - 8 : card.right() + 1) - 84, buttons, 84,
                 kSaleButtonHeight);
  const int beforeOrder = options_.edit ? l.edit.left() : options_.remove ? l.remove.left()
                                                                           : card.right() + 1;
  l.order = QRect(beforeOrder - 8 - 104, buttons, 104, kSaleButtonHeight);
  return l;
}

QSize EquipementCard::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const Equipement* e = recordOf<Equipement>(index);
  // As wide as the view gives; never wider, so nothing is cut on the right.
  if (!e || e->deleteAt) return {1, 0};
  // The figures take more rows on a narrow card.
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  if (view == nullptr) return {1, kHeight};
  const int width = contentRect(QRect(0, 0, view->viewport()->width(), kHeight)).width();
  return {1, kHeight + kTableRow * (static_cast<int>(tableRows(width, *e).size()) - 1)};
}

std::array<QString, 5> EquipementCard::tableValues(const Equipement& e) {
  return {purchaseText(e), saleText(e), saleWithTaxText(e), quantityText(e.qteRestante, e.unite),
          quantityText(e.qteInitial, e.unite)};
}

std::vector<std::vector<QRect>> EquipementCard::tableRows(int width, const Equipement& e) {
  // Each figure takes the width it needs; the figures flow onto further rows
  // rather than shorten, and each row's figures share what is left over.
  const std::array<QString, 5> values = tableValues(e);
  std::vector<std::vector<int>> rows{{}};
  int used = 0;
  std::vector<int> needs;
  for (const QString& value : values) {
    const int need = card_paint::textWidth(value, kFigurePixels, 700) + kColumnGap;
    needs.push_back(need);
    if (!rows.back().empty() && used + need > width) {
      rows.emplace_back();
      used = 0;
    }
    rows.back().push_back(static_cast<int>(needs.size()) - 1);
    used += need;
  }
  std::vector<std::vector<QRect>> out;
  int y = 0;
  for (const auto& row : rows) {
    int total = 0;
    for (int i : row) total += needs[static_cast<std::size_t>(i)];
    const int spare = std::max(0, width - total);
    std::vector<QRect> cells;
    int x = 0;
    for (std::size_t k = 0; k < row.size(); ++k) {
      int w = needs[static_cast<std::size_t>(row[k])] + spare / static_cast<int>(row.size());
      if (k + 1 == row.size()) w = std::max(w, width - x);
      cells.emplace_back(x, y, w, kTableRow);
      x += w;
    }
    out.push_back(std::move(cells));
    y += kTableRow;
  }
  return out;
}

QColor EquipementCard::cardFill(const QModelIndex& index) const {
  const Equipement* e = recordOf<Equipement>(index);
  if (e && atAlert(*e)) return kAlertTint;
  return ActionCardDelegate::cardFill(index);
}

std::vector<ActionCardDelegate::Area> EquipementCard::actionAreas(const QRect& card,
                                                                  const QModelIndex& index) const {
  const Equipement* e = recordOf<Equipement>(index);
  if (!e || e->deleteAt) return {};
  const Layout l = layoutOf(card, *e);
  std::vector<Area> areas{{QStringLiteral("label"), l.label}};
  if (showsOrder(*e)) areas.push_back({QStringLiteral("order"), l.order});
  if (options_.edit) areas.push_back({QStringLiteral("edit"), l.edit});
  if (options_.remove) areas.push_back({QStringLiteral("delete"), l.remove});
  return areas;
}

void EquipementCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                               const QStyleOptionViewItem& option) const {
  const Equipement* e = recordOf<Equipement>(index);
  if (!e || e->deleteAt) return;
  const Layout l = layoutOf(card, *e);
  const QString name = QString::fromStdString(e->name.value_or(""));

  // The product's picture, or its ground with the name's initial.
  card_paint::picture(p, l.image,
                      {.address = QString::fromStdString(e->urlMedia.value_or("")),
                       .ground = colorFor(e->name.value_or("")).toQColor(),
                       .initialOf = name,
                       .radius = 10},
                      option, index);

  // The name on up to two lines; the description in the lines left.
  const QStringList nameLines = wrappedLines(name, 15, 700, l.name.width(), 2);
  int textTop = l.name.top();
  for (const QString& text : nameLines) {
    card_paint::line(p, QRect(l.name.left(), textTop, l.name.width(), 20), text, kDark, 15, 700);
    textTop += 20;
  }
  if (e->description && !e->description->empty()) {
    const QString text = QString::fromStdString(*e->description).simplified();
    const int top = std::max(l.description.top(), textTop + 2);
    const int lines = std::max(1, (l.description.bottom() + 1 - top) / 17);
    int y = top;
    for (const QString& part : wrappedLines(text, 12, 400, l.description.width(), lines)) {
      card_paint::line(p, QRect(l.description.left(), y, l.description.width(), 17), part,
                       QColor(0x49, 0x4C, 0x5D), 12);
      y += 17;
    }
  }

  // The code as a symbol, its text under the bars, and the label's print button.
  const std::string code = codeOf(*e);
  paintBars(p, QRect(l.barcode.left(), l.barcode.top(), l.barcode.width(), kBarsHeight), code);
  p.save();
  const bool fromId = codeFromId(*e);
  p.setPen(fromId ? kGrey : kDark);
  p.setFont(saleFont(11, 400, fromId));
  p.drawText(QRect(l.barcode.left(), l.barcode.top() + kBarsHeight, l.barcode.width(),
                   kCodeTextHeight),
             Qt::AlignCenter, QString::fromStdString(code));
  p.restore();
  p.drawPixmap(l.label.left() + 2, l.label.top() + 2, AppIcons::glyph(Glyph::print, kDark, 24));

  // The prices and quantities: a figure is never shortened; a heading too
  // long for its figure's column is written smaller.
  const std::array<QString, 5> headers{QStringLiteral("Prix d'achat"),
                                       QStringLiteral("Prix de vente"),
                                       QStringLiteral("Prix de vente(TTC)"),
                                       QStringLiteral("En stock"), QStringLiteral("Qte initiale")};
  const std::array<QString, 5> values = tableValues(*e);
  std::size_t i = 0;
  for (const auto& row : tableRows(l.table.width(), *e)) {
    for (const QRect& cell : row) {
      const QRect at = cell.translated(l.table.topLeft());
      const int room = at.width() - kColumnGap;
      int pixels = 11;
      while (pixels > 8 && card_paint::textWidth(headers[i], pixels) > room) --pixels;
      card_paint::line(p, QRect(at.left(), at.top(), room, 18), headers[i], kGrey, pixels);
      card_paint::line(p, QRect(at.left(), at.top() + 20, room, 22), values[i], kDark,
                       kFigurePixels, 700);
      ++i;
    }
  }

  if (showsOrder(*e)) {
    card_paint::pill(p, l.order, AppColors::primaryMain.toQColor(), QStringLiteral("COMMANDER"),
                     kDark, 10, 8, QColor(0xC2, 0xC3, 0xC9));
  }
  if (options_.edit) {
    card_paint::pill(p, l.edit, QColor(0x2C, 0x85, 0x1E), QStringLiteral("MODIFER"), kLight, 10,
                     8);
  }
  if (options_.remove) {
    card_paint::pill(p, l.remove, XButton::deleteRed(), QStringLiteral("SUPPRIMER"), kLight, 10, 8);
  }
}

}  // namespace zelvora
