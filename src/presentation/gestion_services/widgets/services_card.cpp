/*
 * Paints the card of a service, measures its height and tells where its two buttons can be tapped.
 * The buttons are painted, not widgets, so painting and actionAreas take their rectangles from the
 * same two functions. The height from sizeHint and the steps in paintCard rest on the same
 * constants and the same test for a description. A press on the remove button leads to remove,
 * which places a real but invisible button there to carry the confirmation.
 */
#include "presentation/gestion_services/widgets/services_card.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "infrastructure/dal/services/equipement_services.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/delete_button.h"
#include "presentation/core/popover.h"
#include "presentation/core/print_price.h"
#include "presentation/core/palette.h"

namespace zelvora {
namespace {

// contentHeight adds these up and paintCard steps down by them; a line added to one must be added
// to the other, or the texts run into the buttons.
constexpr int kNameHeight = 22;
constexpr int kDescriptionHeight = 18;
constexpr int kHeaderHeight = 18;
constexpr int kAmountHeight = 22;
constexpr int kSpace = 6;

// An empty text counts as no description, so it takes up no line.
bool hasDescription(const Equipement& service) {
  return service.description && !service.description->empty();
}

// Without a description this is 22 + 6 + 18 + 22 + 6 = 74 plus the button height; a description
// adds 18 + 6, which makes 98 plus the button height.
int contentHeight(const Equipement& service) {
  return kNameHeight + kSpace + (hasDescription(service) ? kDescriptionHeight + kSpace : 0) +
         kHeaderHeight + kAmountHeight + kSpace + ServicesCard::kButtonHeight;
}

void paintButton(QPainter& p, const QRect& box, const QString& label, const QColor& fill,
                 const QColor& text) {
  // Saved and restored so that the button's pen, font and antialiasing do not leak into what is
  // painted next.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp and
  // inside the box.
  path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  p.fillPath(path, fill);
  // The red button is outlined in its own colour, any other in light grey.
  p.setPen(QPen(fill == kDeleteRed ? fill : QColor(0xD0, 0xD3, 0xDA), 1));
  p.drawPath(path);
  p.setPen(text);
  p.setFont(card_paint::font(11, QFont::DemiBold));
  p.drawText(box, Qt::AlignCenter, label.toUpper());
  p.restore();
}

// Measures with the painter's current font, so the font must be set before the call.
void paintElided(QPainter& p, const QRect& box, const QString& text, int flags) {
  p.drawText(box, flags, p.fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
}

}  // namespace

ServicesCard::ServicesCard(Callback onDelete, Callback onEdit, QObject* parent)
    : EditRemoveCard(std::move(onDelete), std::move(onEdit), parent) {}

QString ServicesCard::costText(const Equipement& service) {
  // A service without a price shows as a cost of 0.
  return QString::fromStdString(printPrice(service.prix.value_or(0), {.full = true}));
}

QString ServicesCard::costWithMarginText(const Equipement& service) {
  return QString::fromStdString(
      printPrice(EquipementServices::getProduitPrise(service), {.full = true}));
}

QSize ServicesCard::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const Equipement* service = recordOf<Equipement>(index);
  // Height 0 makes a deleted service take no room in the list while its row stays in the model.
  if (service == nullptr || service->deleteAt) return {1, 0};
  return {1, contentHeight(*service) + 2 * kPadding + kGap};
}

QRect ServicesCard::editButtonRect(const QRect& rect) const {
  const QRect card = contentRect(rect);
  // QRect::bottom() is the last row inside the rectangle, hence the + 1. For a card with top 10
  // and height 100 it is 109, so the button starts at 110 minus its height and ends exactly on the
  // card's last row.
  return {card.left(), card.bottom() + 1 - kButtonHeight, kEditWidth, kButtonHeight};
}

QRect ServicesCard::deleteButtonRect(const QRect& rect) const {
  const QRect edit = editButtonRect(rect);
  // Starts 12 pixels after the edit button; right() is also an inside coordinate and needs the +
  // 1.
  return {edit.right() + 1 + kSpace * 2, edit.top(), kDeleteWidth, kButtonHeight};
}

void ServicesCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                             const QStyleOptionViewItem& option) const {
  const Equipement* service = recordOf<Equipement>(index);
  if (service == nullptr || service->deleteAt) return;
  int y = card.top();
  p.setPen(kDark);
  p.setFont(card_paint::font(15, QFont::Bold));
  paintElided(p, QRect(card.left(), y, card.width(), kNameHeight),
              QString::fromStdString(service->name.value_or("")), Qt::AlignLeft | Qt::AlignVCenter);
  y += kNameHeight + kSpace;
  // Only a description moves y on here, which matches the height contentHeight counted. Its line
  // breaks are folded into spaces, since it has a single line.
  if (hasDescription(*service)) {
    p.setPen(kGrey);
    p.setFont(card_paint::font(12));
    paintElided(p, QRect(card.left(), y, card.width(), kDescriptionHeight),
                QString::fromStdString(*service->description).simplified(),
                Qt::AlignLeft | Qt::AlignVCenter);
    y += kDescriptionHeight + kSpace;
  }
  // Two columns of amounts; the left one is 6 pixels narrower so that a long text stops before the
  // right one.
  const int half = card.width() / 2;
  p.setPen(kGrey);
  p.setFont(card_paint::font(12));
  paintElided(p, QRect(card.left(), y, half - kSpace, kHeaderHeight),
              QStringLiteral("Cout du service"), Qt::AlignLeft | Qt::AlignVCenter);
  paintElided(p, QRect(card.left() + half, y, half, kHeaderHeight),
              QStringLiteral("Cout du service (TTC)"), Qt::AlignLeft | Qt::AlignVCenter);
  y += kHeaderHeight;
  p.setPen(kDark);
  p.setFont(card_paint::font(14, QFont::Bold));
  paintElided(p, QRect(card.left(), y, half - kSpace, kAmountHeight), costText(*service),
              Qt::AlignLeft | Qt::AlignVCenter);
  paintElided(p, QRect(card.left() + half, y, half, kAmountHeight), costWithMarginText(*service),
              Qt::AlignLeft | Qt::AlignVCenter);

  // Given the whole row's rectangle, not card: editButtonRect takes the content rectangle out of
  // it itself, and doing that twice would shift the buttons away from their tap areas.
  paintButton(p, editButtonRect(option.rect), QStringLiteral("Modifer"),
              AppColors::primaryMain.toQColor(), kDark);
  paintButton(p, deleteButtonRect(option.rect), QStringLiteral("Supprimer"), kDeleteRed, Qt::white);
}

std::vector<ActionCardDelegate::Area> ServicesCard::actionAreas(const QRect& row,
                                                              const QModelIndex& index) const {
  const Equipement* service = recordOf<Equipement>(index);
  // A deleted service offers no areas, so nothing on its row can be pressed.
  if (service == nullptr || service->deleteAt) return {};
  return {{QStringLiteral("edit"), editButtonRect(row)},
          {QStringLiteral("remove"), deleteButtonRect(row)}};
}

void ServicesCard::remove(const Equipement& service, const QRect& at) {
  if (!listView()) return;
  // A second press while the question is open changes nothing; otherwise the previous anchor is
  // deleted before a new one is made, so at most one exists.
  if (confirmation_ && confirmation_->popover()) return;
  delete confirmation_;
  // An invisible anchor over the painted button carries the shared
  // confirmation; it lets every tap through to the list.
  auto* anchor = new DeleteButton(
      [onDelete = onDelete_, service] {
        // The callback and the service were copied into the lambda, so the answer applies to the
        // service that was pressed even if the rows change meanwhile.
        if (onDelete) onDelete(service);
      },
      std::nullopt, new QWidget, listView()->viewport());
  anchor->setAttribute(Qt::WA_TransparentForMouseEvents);
  anchor->setGeometry(at);
  anchor->show();
  // Held in a QPointer because the viewport owns the anchor; the pointer turns null when the
  // anchor is destroyed.
  confirmation_ = anchor;
  anchor->openConfirmation();
}

}  // namespace zelvora
