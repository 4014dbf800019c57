/*
 * Draws a product or a service as a list row with painted controls for choosing how many to sell.
 * geometryOf is the one source of positions: sizeHint, paintCard, actionAreas and editField call
 * it, so what is measured, seen and clicked comes from the same layout. A click reaches runAction,
 * which calls minus, plus, ajouter or enlever, or opens a real QLineEdit over a painted field.
 * Typed text is kept by item id in texts_ and wins over the item's own values until a reset. The
 * item itself is only read here; changes go out as a delta through the callbacks.
 */
#include "presentation/core/components/sale_card.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "core/platform.h"
#include "domain/models/ennum/service_range_type.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/line_input.h"
#include "presentation/core/print_price.h"
#include "presentation/core/palette.h"

namespace zelvora {
namespace {

const QColor kRed{0xFF, 0x4C, 0x00};
const QColor kLine{0xD0, 0xD3, 0xDA};

constexpr int kLineHeight = 20;
constexpr int kSmallLine = 17;
constexpr int kSpace = 6;
constexpr int kControl = 34;
constexpr int kErrorHeight = 14;
constexpr int kStepper = 60;
constexpr int kAjouter = 84;
constexpr int kQuantity = 120;
constexpr int kReference = 150;
const QString kReferenceLabel = QStringLiteral("NPU (Imei ,Ref ...)");

bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

// Up to `lines` lines of `text` in `box`, the last one cut with an ellipsis.
void paintLines(QPainter& p, const QRect& box, const QString& text, int lines) {
  const QFontMetrics fm = p.fontMetrics();
  // simplified() turns line breaks and runs of blanks into single spaces, so the search for a
  // blank below needs to look for ' ' only.
  QString rest = text.simplified();
  int y = box.top();
  for (int i = 0; i < lines && !rest.isEmpty(); ++i) {
    QString line;
    if (i == lines - 1 || fm.horizontalAdvance(rest) <= box.width()) {
      line = fm.elidedText(rest, Qt::ElideRight, box.width());
      rest.clear();
    } else {
      // Break at the last blank that fits, else inside the word.
      int cut = static_cast<int>(rest.size());
      while (cut > 1 && fm.horizontalAdvance(rest.left(cut)) > box.width()) --cut;
      // If "Huile moteur 5W30" fits up to "Huile moteur 5", the last blank is at 12: this line
      // gets "Huile moteur" and the rest is "5W30". cut stays at 1 or more, so even a box narrower
      // than one letter uses up text on each line.
      const int blank = static_cast<int>(rest.left(cut).lastIndexOf(' '));
      if (blank > 0) cut = blank;
      line = rest.left(cut);
      rest = rest.mid(cut).trimmed();
    }
    p.drawText(QRect(box.left(), y, box.width(), box.height() / lines), Qt::AlignLeft | Qt::AlignVCenter,
               line);
    y += box.height() / lines;
  }
}

void paintButton(QPainter& p, const QRect& box, const QString& label, const QColor& fill,
                 const QColor& text) {
  p.save();
  QPainterPath path;
  path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  p.fillPath(path, fill);
  p.setPen(text);
  // geometryOf makes the buttons 58 to 84 wide; below 76 the label drops to the smaller font.
  p.setFont(card_paint::font(box.width() < 76 ? 10 : 11, QFont::DemiBold));
  p.drawText(box, Qt::AlignCenter, label.toUpper());
  p.restore();
}

void paintField(QPainter& p, const QRect& box, const QString& label, const QString& text,
                const QString& hint, bool error) {
  p.save();
  QPainterPath path;
  path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  p.fillPath(path, Qt::white);
  p.setPen(QPen(error ? kRed : kLine, 1));
  p.drawPath(path);
  // The label on the outline.
  p.setFont(card_paint::font(card_paint::kSmallestPixels));
  const QFontMetrics fm = p.fontMetrics();
  const QString shown = fm.elidedText(label, Qt::ElideRight, box.width() - 16);
  // Centred on the top edge of the box, so half of the label stands above the field. The white
  // fill interrupts the outline behind the text, and geometryOf leaves 8 extra above the controls
  // for this overhang.
  const QRect labelBox(box.left() + 8, box.top() - fm.height() / 2, fm.horizontalAdvance(shown) + 6,
                       fm.height());
  p.fillRect(labelBox, Qt::white);
  p.setPen(error ? kRed : kGrey);
  p.drawText(labelBox, Qt::AlignCenter, shown);
  p.setFont(card_paint::font(13));
  p.setPen(text.isEmpty() ? kGrey : kDark);
  p.drawText(box.adjusted(10, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
             text.isEmpty() ? hint : text);
  p.restore();
}

std::int64_t count(const std::optional<std::int64_t>& value) { return value.value_or(0); }

// The quantity text as a whole number; 0 when it is not one.
std::int64_t wholeNumber(const QString& text) {
  bool ok = false;
  const qlonglong n = text.trimmed().toLongLong(&ok);
  return ok ? static_cast<std::int64_t>(n) : 0;
}

}  // namespace

// `product` chooses between a product's card, with stock, reference and quantity limits, and a
// service's card, which has none of these. Both actions may be empty; run() checks before calling.
SaleCard::SaleCard(bool product, ItemAt itemAt, Action onChange, Action onRemove, QObject* parent)
    : ActionCardDelegate(parent),
      product_(product),
      itemAt_(std::move(itemAt)),
      onChange_(std::move(onChange)),
      onRemove_(std::move(onRemove)) {}

// The line edit is a child of the list's viewport and not of this delegate, so it would stay on
// screen after the delegate is gone.
SaleCard::~SaleCard() { closeEditor(); }

void SaleCard::installOn(QListView* view) {
  ActionCardDelegate::installOn(view);
  // The line edit stays over its field only while the list holds still.
  connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { closeEditor(); });
}

// Lays the parts out downwards from the top of the content and the controls from right to left.
// Rectangles that do not apply stay null, and the callers rely on that: the phone has no quantity,
// reference or error, a service no stock or reference.
SaleCard::Geometry SaleCard::geometryOf(const QRect& row, const Equipement& item) const {
  Geometry g;
  g.card = contentRect(row);
  const QRect c = g.card;
  const bool phone = Platform::isPhone();
  int y = c.top();
  if (phone) {
    g.name = {c.left(), y, c.width(), kLineHeight};
    y += kLineHeight;
    g.description = {c.left(), y, c.width(), kSmallLine};
    y += kSmallLine + 2;
    const int half = c.width() / 2;
    g.price = {c.left(), y, product_ ? half : c.width(), kLineHeight};
    if (product_) g.stock = {c.left() + half, y, c.width() - half, kLineHeight};
    y += kLineHeight + kSpace;
  } else {
    // The stock text takes two fifths of the width up to 150: a card of 300 gives it 120, one of
    // 400 gives it 150.
    const int stockWidth = product_ ? std::min(150, c.width() * 2 / 5) : 0;
    const int nameLines = product_ ? 2 : 1;
    g.name = {c.left(), y, c.width() - stockWidth - kSpace, kLineHeight * nameLines};
    if (product_) g.stock = {c.right() + 1 - stockWidth, y, stockWidth, kLineHeight};
    y += g.name.height();
    // Only a filled description takes up height here, so cards in the same list can differ in
    // height.
    if (hasText(item.description)) {
      const int lines = product_ ? 2 : 1;
      g.description = {c.left(), y, c.width(), kSmallLine * lines};
      y += g.description.height();
    }
    g.price = {c.left(), y + 2, c.width(), kLineHeight};
    y += kLineHeight + kSpace + 8;  // room for the fields' labels
  }
  // The controls, right-aligned: [quantity field with its stepper, or the
  // stepper alone] "Ajouter" "Enlever"; the reference field at the left.
  // On a narrow card the buttons and the quantity field give way first.
  const int fieldWidth = phone ? kStepper : std::clamp(c.width() * 2 / 5, kStepper + 30, kQuantity);
  // The two buttons share what the quantity and two gaps leave. At a card width of 260 the field
  // gets 104 and each button (260 - 104 - 12) / 2 = 72; at 400 the field stops at 120 and the
  // buttons at 84.
  const int buttonWidth = std::clamp((c.width() - fieldWidth - 2 * kSpace) / 2, 58, kAjouter);
  int x = c.right() + 1;
  g.enlever = {x - buttonWidth, y, buttonWidth, kControl};
  x -= buttonWidth + kSpace;
  g.ajouter = {x - buttonWidth, y, buttonWidth, kControl};
  x -= buttonWidth + kSpace;
  const int formWidth = fieldWidth;
  const QRect form(x - formWidth, y, formWidth, kControl);
  x -= formWidth + kSpace;
  // The stepper covers the right 60 of the quantity field, or the whole form on the phone, with 4
  // free above and below. editField leaves the same strip uncovered.
  g.minus = {form.right() + 1 - kStepper, y + 4, kStepper / 2, kControl - 8};
  g.plus = {g.minus.right() + 1, y + 4, kStepper / 2, kControl - 8};
  if (!phone) {
    g.quantity = form;
    // Runs from the quantity field to the card's right edge, under the buttons, to give the
    // message more room than the field alone has.
    g.error = {form.left(), form.bottom() + 2, c.right() + 1 - form.left(), kErrorHeight};
    if (product_) {
      const int room = x - c.left();
      // Beside the others while its label shows whole on its outline.
      const int label = card_paint::textWidth(kReferenceLabel, card_paint::kSmallestPixels) + 16;
      // At a card width of 400 the other controls leave 400 - 2 * (84 + 6) - (120 + 6) = 94, which
      // is under 100. The reference then takes the upper row, up to 300 wide, and the rest moves
      // down by 34 + 6 + 8 = 48.
      if (room >= std::max(100, label)) {
        g.reference = {c.left(), y, std::min(kReference, room), kControl};
      } else {
        // Too narrow: the reference field goes on a row of its own above.
        const int shift = kControl + kSpace + 8;
        for (QRect* r : {&g.enlever, &g.ajouter, &g.minus, &g.plus, &g.quantity, &g.error}) {
          r->translate(0, shift);
        }
        g.reference = {c.left(), y, std::min(kReference * 2, c.width()), kControl};
      }
    }
  }
  return g;
}

QSize SaleCard::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const Item item = itemAt_ ? itemAt_(index) : nullptr;
  // Height 0 hides a deleted item; paintCard and actionAreas skip it by the same test.
  if (!item || item->deleteAt) return {1, 0};
  // Measured at the width the view gives its rows (its frame's, less a scroll bar).
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  const int width = view ? view->viewport()->width() : option.rect.width();
  // The 400 does not affect the result, since geometryOf takes only the top, the sides and the
  // width from the content rectangle.
  const Geometry g = geometryOf(QRect(0, 0, std::max(width, 200), 400), *item);
  // Where there is an error line, its place is counted even while there is no error, so the row
  // does not change height as the user types.
  const int bottom = std::max({g.enlever.bottom(), g.error.isNull() ? 0 : g.error.bottom()});
  return {1, bottom + 1 + kPadding + kGap / 2 + 2};
}

// A typed text wins even when it is empty, so a cleared field stays cleared. Otherwise the field
// shows the selected quantity, or "1" when nothing is selected yet.
QString SaleCard::quantityText(const Equipement& item) const {
  if (const auto t = texts_.find(item.id.value_or(0)); t != texts_.end() && t->second.quantity) {
    return *t->second.quantity;
  }
  const std::int64_t selected = count(item.qteSelectionne);
  return selected > 0 ? QString::number(selected) : QStringLiteral("1");
}

QString SaleCard::referenceText(const Equipement& item) const {
  if (const auto t = texts_.find(item.id.value_or(0)); t != texts_.end() && t->second.reference) {
    return *t->second.reference;
  }
  // The item's own code is shown only once some of it is selected; before that the field starts
  // empty.
  if (count(item.qteSelectionne) > 0 && item.codeNPIU) return QString::fromStdString(*item.codeNPIU);
  return {};
}

// The repaint is needed because the error message and the colour of the outline depend on this
// text.
void SaleCard::setQuantityText(const Equipement& item, const QString& text) {
  texts_[item.id.value_or(0)].quantity = text;
  if (listView()) listView()->viewport()->update();
}

void SaleCard::setReferenceText(const Equipement& item, const QString& text) {
  texts_[item.id.value_or(0)].reference = text;
}

QString SaleCard::quantityError(const Equipement& item) const {
  if (Platform::isPhone()) return {};
  const QString text = quantityText(item);
  // An empty text is not marked as an error while the user is typing, but ajouter still refuses
  // it.
  if (text.isEmpty()) return {};
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (product_) {
    const std::int64_t left = count(item.qteRestante);
    if (text.size() > left || !ok || !std::isfinite(value) || value < 0 ||
        value > static_cast<double>(left)) {
      return QString::fromUtf8(kShortStock);
    }
    return {};
  }
  if (!ok || !std::isfinite(value) || value < 0) return QString::fromUtf8(kShortStock);
  return {};
}

QColor SaleCard::background(const Equipement& item) const {
  if (count(item.qteSelectionne) > 0) {
    QColor c = kGreen;
    c.setAlphaF(0.1f);
    return c;
  }
  // Stock equal to the alert level already counts as low: with an alert at 5, 6 left keeps the
  // plain colour and 5 left turns red. paintCard colours the stock text by the same limit.
  if (!product_ || count(item.qteAlertStock) < count(item.qteRestante)) {
    return AppColors::bgColorCard.toQColor();
  }
  QColor c = kRed;
  c.setAlphaF(0.1f);
  return c;
}

QString SaleCard::stockText(const Equipement& item) {
  // A stock of 5 with the unit "kg" reads "5.00kg En stock".
  return QString::number(static_cast<double>(count(item.qteRestante)), 'f', 2) +
         QString::fromStdString(item.unite.value_or("")) + QStringLiteral(" En stock");
}

// A service without a range type is labelled as MAIN_OEUVRE_GLOBALE.
QString SaleCard::quantityLabel(const Equipement& item) const {
  if (product_) return QStringLiteral("Quantite a vendre");
  const ServiceRangeType range = item.serviceRangeType.value_or(ServiceRangeType::MAIN_OEUVRE_GLOBALE);
  return QStringLiteral("Nombre de ") + QString::fromUtf8(unite(range).data(),
                                                          static_cast<qsizetype>(unite(range).size()));
}

// Every change passes through here. For a product an empty reference field is sent as an empty
// string, which differs from no value at all: a service, or a call with withReference false, sends
// nullopt. The line edit is closed before the action runs, so it does not stay open over an item
// that the action may change.
void SaleCard::run(const Action& action, const Item& item, std::int64_t delta, bool withReference) {
  std::optional<std::string> reference;
  if (product_ && withReference) reference = referenceText(*item).toStdString();
  closeEditor();
  if (action) action(item, delta, std::move(reference));
}

bool SaleCard::plus(const Item& item) {
  if (!item) return false;
  // A service has no stock, so only products are held back here.
  if (product_ && count(item->qteRestante) <= 0) return false;
  run(onChange_, item, 1);
  return true;
}

bool SaleCard::minus(const Item& item) {
  if (!item || count(item->qteSelectionne) <= 0) return false;
  run(onChange_, item, -1);
  return true;
}

bool SaleCard::enlever(const Item& item) {
  if (!item || count(item->qteSelectionne) <= 0) return false;
  // The reference stays as it was.
  run(onRemove_, item, -count(item->qteSelectionne), false);
  return true;
}

// Adds the quantity to what is already selected rather than replacing it. Returns false, without
// calling onChange_, when the quantity is refused.
bool SaleCard::ajouter(const Item& item) {
  if (!item) return false;
  if (!quantityError(*item).isEmpty()) return false;
  // On the phone the quantity is the pre-filled one.
  const QString text = Platform::isPhone() ? [&] {
    const std::int64_t selected = count(item->qteSelectionne);
    return selected > 0 ? QString::number(selected) : QStringLiteral("1");
  }()
                                           : quantityText(*item);
  if (text.isEmpty() || text == QStringLiteral("0")) return false;
  // A text that is not a whole number adds 0: the reference is still copied.
  const std::int64_t n = wholeNumber(text);
  if (n < 0) return false;
  const std::int64_t selected = count(item->qteSelectionne);
  if (product_) {
    // Never more than the stock left, nor above the initial quantity when
    // one is known.
    if (n > count(item->qteRestante)) return false;
    // With 5 left, an initial quantity of 6 and 2 selected, adding 4 passes because 2 + 4 = 6.
    // Adding 5 is within the stock but refused here, since 2 + 5 = 7.
    if (item->qteInitial && selected + n > *item->qteInitial) return false;
  }
  run(onChange_, item, n);
  return true;
}

void SaleCard::resetTexts() {
  closeEditor();
  // Only the quantities are forgotten, so the fields show the selected amounts again; typed
  // references stay, unlike in resetAll.
  for (auto& [id, texts] : texts_) texts.quantity.reset();
  if (listView()) listView()->viewport()->update();
}

void SaleCard::resetAll() {
  closeEditor();
  texts_.clear();
  if (listView()) listView()->viewport()->update();
}

void SaleCard::closeEditor() {
  if (editor_) {
    // Pressing Return gets here through ajouter and run while the line edit is still emitting its
    // signal, so deleting it at once would destroy the sender. deleteLater waits for the event
    // loop, and hide() makes it vanish until then.
    editor_->hide();
    editor_->deleteLater();
  }
  editor_ = nullptr;
}

void SaleCard::editField(const QModelIndex& index, Part field) {
  if (!listView() || (field != Part::quantity && field != Part::reference)) return;
  const Item item = itemAt_ ? itemAt_(index) : nullptr;
  if (!item) return;
  const Geometry g = geometryOf(listView()->visualRect(index), *item);
  // The right side stops 62 short of the field so that minus and plus stay clickable: a field of
  // 120 leaves 54 for the line edit. On the phone both rectangles are null, the box comes out
  // empty and no editor opens.
  const QRect box = field == Part::quantity ? g.quantity.adjusted(4, 4, -kStepper - 2, -4)
                                            : g.reference.adjusted(4, 4, -4, -4);
  if (box.isEmpty()) return;
  closeEditor();
  auto* edit = new QLineEdit(listView()->viewport());
  edit->setObjectName(field == Part::quantity ? QStringLiteral("saleQuantity")
                                              : QStringLiteral("saleReference"));
  edit->setFrame(false);
  edit->setFont(card_paint::font(13));
  edit->setGeometry(box);
  // The callbacks hold the item weakly, so an open editor does not keep it alive; once the item is
  // gone, further typing is no longer stored.
  const std::weak_ptr<Equipement> weak = item;
  if (field == Part::quantity) {
    edit->setText(quantityText(*item));
    // The number keyboard: digits and "." only.
    edit->setValidator(nullptr);
    connect(edit, &QLineEdit::textEdited, this, [this, weak, edit](const QString& typed) {
      QString kept;
      for (const QChar ch : typed) {
        if (ch.isDigit() || ch == '.') kept += ch;
      }
      // textEdited reports user edits only, so this setText does not call the handler again.
      // Typing "12a" leaves "12" in the field, and that is also what gets stored.
      if (kept != typed) edit->setText(kept);
      if (const Item live = weak.lock()) setQuantityText(*live, kept);
    });
    connect(edit, &QLineEdit::returnPressed, this, [this, weak] {
      if (const Item live = weak.lock()) ajouter(live);
    });
  } else {
    edit->setText(referenceText(*item));
    edit->setPlaceholderText(QStringLiteral("Imei, Ref, ..."));
    filterLineInput(edit, LineInput::text);
    connect(edit, &QLineEdit::textEdited, this, [this, weak](const QString& typed) {
      if (const Item live = weak.lock()) setReferenceText(*live, typed);
    });
  }
  edit->show();
  edit->setFocus(Qt::MouseFocusReason);
  editor_ = edit;
}

void SaleCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                         const QStyleOptionViewItem& option) const {
  const Item item = itemAt_ ? itemAt_(index) : nullptr;
  if (!item || item->deleteAt) return;
  const Equipement& e = *item;
  // geometryOf insets the row itself, so it is given option.rect and not `card`, which is already
  // inset.
  const Geometry g = geometryOf(option.rect, e);
  const bool phone = Platform::isPhone();
  // The state's background over the whole card.
  p.setClipping(false);
  {
    QPainterPath path;
    path.addRoundedRect(QRectF(card).adjusted(-kPadding + 0.5, -kPadding + 0.5, kPadding - 0.5,
                                               kPadding - 0.5),
                        kRadius, kRadius);
    // The plain card colour goes first because the green and red tints have an alpha of 0.1 and
    // need a ground under them.
    p.fillPath(path, AppColors::bgColorCard.toQColor());
    p.fillPath(path, background(e));
  }
  p.setPen(kDark);
  p.setFont(card_paint::font(15, QFont::Bold));
  paintLines(p, g.name, QString::fromStdString(e.name.value_or("")), phone || !product_ ? 1 : 2);
  if (!g.description.isNull()) {
    p.setPen(kGrey);
    p.setFont(card_paint::font(12));
    paintLines(p, g.description, QString::fromStdString(e.description.value_or("")),
               phone || !product_ ? 1 : 2);
  }
  p.setFont(card_paint::font(13, QFont::DemiBold));
  p.setPen(kDark);
  QString price;
  if (product_) {
    price = QString::fromStdString(printPrice(EquipementServices::getProduitPrise(e), {.full = true}));
    // The price with tax is added only off the phone, where the price line has the full width to
    // itself.
    if (!phone) {
      price += QStringLiteral("   ") +
               QString::fromStdString(
                   printPrice(EquipementServices::getProduitPriseWithTva(e), {.full = true})) +
               QStringLiteral(" TTC");
    }
  } else {
    price = QString::fromStdString(printPrice(e.prix.value_or(0), {.full = true}));
  }
  p.drawText(g.price, Qt::AlignLeft | Qt::AlignVCenter,
             p.fontMetrics().elidedText(price, Qt::ElideRight, g.price.width()));
  if (!g.stock.isNull()) {
    p.setFont(card_paint::font(12, QFont::DemiBold));
    p.setPen(count(e.qteRestante) > count(e.qteAlertStock) ? kGreen : kRed);
    p.drawText(g.stock, (phone ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
               p.fontMetrics().elidedText(stockText(e), Qt::ElideRight, g.stock.width()));
  }
  const QString error = quantityError(e);
  if (!g.reference.isNull()) {
    paintField(p, g.reference, kReferenceLabel, referenceText(e),
               QStringLiteral("Imei, Ref, ..."), false);
  }
  if (!g.quantity.isNull()) {
    paintField(p, g.quantity, quantityLabel(e), quantityText(e), {}, !error.isEmpty());
  }
  // The stepper: minus and plus split by a thin line.
  p.save();
  QPainterPath stepper;
  const QRect both = g.minus.united(g.plus);
  stepper.addRoundedRect(QRectF(both).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  p.fillPath(stepper, QColor(0xF2, 0xF4, 0xF8));
  p.setPen(QPen(kLine, 1));
  p.drawPath(stepper);
  p.drawLine(g.minus.right(), both.top() + 4, g.minus.right(), both.bottom() - 4);
  p.setPen(QPen(kDark, 2));
  const QPoint m = g.minus.center();
  const QPoint pl = g.plus.center();
  p.drawLine(m.x() - 5, m.y(), m.x() + 5, m.y());
  p.drawLine(pl.x() - 5, pl.y(), pl.x() + 5, pl.y());
  p.drawLine(pl.x(), pl.y() - 5, pl.x(), pl.y() + 5);
  p.restore();
  paintButton(p, g.ajouter, QStringLiteral("Ajouter"),
              product_ ? kGreen : AppColors::primaryMain.toQColor(), product_ ? Qt::white : kDark);
  // The same condition as in enlever: grey means that a click would have no effect.
  const bool canRemove = count(e.qteSelectionne) > 0;
  QColor removeFill = canRemove ? kDeleteRed : QColor(0x86, 0x87, 0x93);
  if (canRemove) removeFill.setAlphaF(0.7f);
  paintButton(p, g.enlever, QStringLiteral("Enlever"), removeFill, Qt::white);
  if (!error.isEmpty() && !g.error.isNull()) {
    p.setPen(kRed);
    p.setFont(card_paint::font(card_paint::kSmallestPixels));
    p.drawText(g.error, Qt::AlignLeft | Qt::AlignVCenter, error);
  }
}

std::vector<ActionCardDelegate::Area> SaleCard::actionAreas(const QRect& row,
                                                          const QModelIndex& index) const {
  const Item item = itemAt_ ? itemAt_(index) : nullptr;
  if (!item || item->deleteAt) return {};
  const Geometry g = geometryOf(row, *item);
  // minus and plus lie inside the quantity field, so these areas overlap, and the two are listed
  // ahead of it. The null rectangles of the phone or of a service contain no point and cannot be
  // hit.
  return {{QStringLiteral("minus"), g.minus},       {QStringLiteral("plus"), g.plus},
          {QStringLiteral("ajouter"), g.ajouter},   {QStringLiteral("enlever"), g.enlever},
          {QStringLiteral("quantity"), g.quantity}, {QStringLiteral("reference"), g.reference}};
}

// The result tells whether the action name was known and the item found, not whether anything
// changed: a minus refused at 0 still returns true.
bool SaleCard::runAction(const QString& action, const QModelIndex& index, QAbstractItemView*,
                         const QRect&) {
  const Item item = itemAt_ ? itemAt_(index) : nullptr;
  if (!item) return false;
  if (action == QLatin1String("minus")) {
    minus(item);
  } else if (action == QLatin1String("plus")) {
    plus(item);
  } else if (action == QLatin1String("ajouter")) {
    ajouter(item);
  } else if (action == QLatin1String("enlever")) {
    enlever(item);
  } else if (action == QLatin1String("quantity")) {
    editField(index, Part::quantity);
  } else if (action == QLatin1String("reference")) {
    editField(index, Part::reference);
  } else {
    return false;
  }
  return true;
}

}  // namespace zelvora
