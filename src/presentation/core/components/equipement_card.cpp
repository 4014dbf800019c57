#include "presentation/core/components/equipement_card.h"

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
  l.table = QRect(card.left(), tableTop, card.width(), 44);
  const int buttons = card.bottom() + 1 - kSaleButtonHeight;
  l.remove = QRect(card.right() - 95, buttons, 96, kSaleButtonHeight);
  l.edit = QRect((options_.remove ? l.remove.left() - 8 : card.right() + 1) - 84, buttons, 84,
                 kSaleButtonHeight);
  const int beforeOrder = options_.edit ? l.edit.left() : options_.remove ? l.remove.left()
                                                                           : card.right() + 1;
  l.order = QRect(beforeOrder - 8 - 104, buttons, 104, kSaleButtonHeight);
  return l;
}

QSize EquipementCard::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const Equipement* e = recordOf<Equipement>(index);
  // As wide as the view gives; never wider, so nothing is cut on the right.
  if (!e || e->deleteAt) return {1, 0};
  return {1, kHeight};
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

  card_paint::line(p, l.name, name, kDark, 15, 700);
  if (e->description && !e->description->empty()) {
    p.save();
    p.setPen(QColor(0x49, 0x4C, 0x5D));
    p.setFont(saleFont(12));
    const QString text = QString::fromStdString(*e->description).simplified();
    QFontMetrics metrics(p.font());
    // Two lines at most, the second cut with an ellipsis.
    QString first = text;
    int cut = static_cast<int>(text.size());
    while (cut > 0 && metrics.horizontalAdvance(text.left(cut)) > l.description.width()) {
      const int space = static_cast<int>(text.lastIndexOf(QLatin1Char(' '), cut - 1));
      cut = space > 0 ? space : cut - 1;
    }
    first = text.left(cut);
    p.drawText(QRect(l.description.left(), l.description.top(), l.description.width(), 17),
               Qt::AlignLeft | Qt::AlignVCenter, first);
    if (cut < text.size()) {
      const QString rest = metrics.elidedText(text.mid(cut).trimmed(), Qt::ElideRight,
                                              l.description.width());
      p.drawText(QRect(l.description.left(), l.description.top() + 17, l.description.width(), 17),
                 Qt::AlignLeft | Qt::AlignVCenter, rest);
    }
    p.restore();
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

  // The prices and quantities: the price columns twice as wide.
  const std::array<QString, 5> headers{QStringLiteral("Prix d'achat"),
                                       QStringLiteral("Prix de vente"),
                                       QStringLiteral("Prix de vente(TTC)"),
                                       QStringLiteral("En stock"), QStringLiteral("Qte initiale")};
  const std::array<QString, 5> values{purchaseText(*e), saleText(*e), saleWithTaxText(*e),
                                      quantityText(e->qteRestante, e->unite),
                                      quantityText(e->qteInitial, e->unite)};
  const std::array<int, 5> parts{2, 2, 2, 1, 1};
  const int unit = l.table.width() / 8;
  int x = l.table.left();
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const int w = i + 1 == headers.size() ? l.table.right() + 1 - x : unit * parts[i];
    card_paint::line(p, QRect(x, l.table.top(), w - 6, 18), headers[i], kGrey, 11);
    card_paint::line(p, QRect(x, l.table.top() + 20, w - 6, 22), values[i], kDark, 13, 700);
    x += w;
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
