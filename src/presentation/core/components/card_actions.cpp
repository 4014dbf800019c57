/*
 * Turns painted rectangles on list cards into clickable actions, opens the cards' pop-over menus
 * and draws their common shapes. Clicks and lookups by name both ask actionAreas for the areas of
 * the frame that areaFrame derives from a row, and both run an action through runAction, which by
 * default emits a signal. The menus reach their pop-over through a shared guarded pointer, because
 * the button callbacks are made before the pop-over exists. The helpers that take a painter save
 * and restore its state, so callers keep their own pen, brush and font.
 */
#include "presentation/core/components/card_actions.h"

#include <QAbstractItemView>
#include <QListView>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "infrastructure/session/session_view.h"
#include "platform/urls/contact_links.h"
#include "platform/urls/url_opener.h"
#include "presentation/core/app_fonts.h"
#include "presentation/core/color_for.h"
#include "presentation/core/contact_number.h"
#include "presentation/core/launch_whatsapp.h"
#include "presentation/core/x_button.h"

namespace zelvora {

// Only half the gap comes off above and below, so two neighbouring rows together leave one full
// gap between their frames. toAlignedRect rounds a fractional half gap outward to whole pixels
// before the padding is taken off.
QRect ActionCardDelegate::contentRect(const QRect& row) {
  const QRectF frame = QRectF(row).adjusted(kGap, kGap / 2.0, -kGap, -kGap / 2.0);
  return frame.toAlignedRect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
}

QRect ActionCardDelegate::actionRect(const QAbstractItemView* view, const QModelIndex& index,
                                     const QString& action) const {
  const QRect row = view->visualRect(index);
  // Without a row rectangle there is no card to lay out; the empty result is what trigger() reads
  // as "no such action".
  if (!row.isValid()) return {};
  for (const Area& area : actionAreas(areaFrame(row), index)) {
    if (area.action == action) return area.rect;
  }
  return {};
}

QStringList ActionCardDelegate::actionNames(const QAbstractItemView* view,
                                            const QModelIndex& index) const {
  QStringList names;
  const QRect row = view->visualRect(index);
  if (!row.isValid()) return names;
  for (const Area& area : actionAreas(areaFrame(row), index)) names.push_back(area.action);
  return names;
}

// A row outside the model gives an invalid index, then an empty rectangle, and so false. Otherwise
// the result is that of runAction, so an override that declines also yields false.
bool ActionCardDelegate::trigger(QAbstractItemView* view, int row, const QString& action) {
  const QModelIndex index = view->model()->index(row, 0);
  const QRect rect = actionRect(view, index, action);
  return !rect.isEmpty() && runAction(action, index, view, rect);
}

bool ActionCardDelegate::runAction(const QString& action, const QModelIndex& index,
                                   QAbstractItemView*, const QRect& at) {
  emit actionTriggered(action, index, at);
  return true;
}

bool ActionCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
  if (event->type() != QEvent::MouseButtonRelease) {
    return RecordCardDelegate::editorEvent(event, model, option, index);
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  // Releases of other buttons are reported as unhandled without asking the base class.
  if (mouse->button() != Qt::LeftButton) return false;
  const QPoint at = mouse->position().toPoint();
  auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget));
  // The mouse position and option.rect are both in viewport coordinates, so they compare directly.
  // The first area hit ends the search, whatever runAction returns: an overlapping later area is
  // not tried even when the first one declines.
  for (const Area& area : actionAreas(areaFrame(option.rect), index)) {
    if (!area.rect.isEmpty() && area.rect.contains(at)) {
      return runAction(area.action, index, view, area.rect);
    }
  }
  return false;
}

void ActionCardDelegate::installOn(QListView* view) {
  installWithOwnHeights(this, view);
  view_ = view;
}

void installWithOwnHeights(RecordCardDelegate* card, QListView* view) {
  card->install(view);
  // With uniform sizes the view would take one item's size for all of them, and cards of different
  // heights would be laid out wrongly.
  view->setUniformItemSizes(false);
  // Lays the items out again when the view is resized, not only when they change.
  view->setResizeMode(QListView::Adjust);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QWidget* cardAnchor(QAbstractItemView* view, const QRect& rect) {
  QWidget* viewport = view->viewport();
  // The anchor is found again by its object name, so a second call moves the same widget, even if
  // a pop-over is still using it. newCardAnchor() gives each pop-over its own.
  auto* anchor = viewport->findChild<QWidget*>(QStringLiteral("cardAnchor"),
                                               Qt::FindDirectChildrenOnly);
  if (!anchor) {
    anchor = new QWidget(viewport);
    anchor->setObjectName(QStringLiteral("cardAnchor"));
    // Without this the anchor would take the mouse events meant for the card beneath it.
    anchor->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  anchor->setGeometry(rect);
  anchor->show();
  return anchor;
}

Popover* openContactMenu(QWidget* anchor, ContactMenuOptions options) {
  // The buttons must be able to dismiss a pop-over that is opened only after they are made, so
  // they share this holder, which is filled at the end. Its QPointer turns null once the pop-over
  // is deleted, and closing then does nothing.
  auto popover = std::make_shared<QPointer<Popover>>();
  auto close = [popover] {
    if (*popover) (*popover)->dismiss();
  };
  const QString phone = options.phone;
  const QColor light = AppColors::bgColorCard.toQColor();
  const bool withEmail = options.email && !options.email->isEmpty();

  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(5, 0, 5, 5);
  column->setSpacing(0);
  auto add = [column](XButton* button, const char* name) {
    button->setObjectName(QString::fromLatin1(name));
    column->addSpacing(5);
    column->addWidget(button);
  };
  add(XButton::primary(
          [phone, close] {
            UrlOpener::current().open(ContactLinks::tel(phone));
            close();
          },
          QStringLiteral("Telephone")),
      "telephone");
  add(XButton::primaryFull(
          [phone, close] {
            const QString name =
                QString::fromStdString(SessionView::current().structureName().value_or(""));
            launchWhatsapp(phone, ContactNumber::whatsappText(name));
            close();
          },
          QStringLiteral("Whatsapp"), {.background = QColor(0x00, 0x96, 0x88), .textColor = light}),
      "whatsapp");
  if (withEmail) {
    add(XButton::primaryFull(
            [address = *options.email, close] {
              UrlOpener::current().open(ContactLinks::mail(address));
              close();
            },
            QStringLiteral("Email"), {.background = QColor(0x1E, 0x88, 0xE5), .textColor = light}),
        "email");
  }
  if (options.onOrder) {
    add(XButton::primaryFull(
            [close, onOrder = options.onOrder] {
              // Unlike the link entries, this one dismisses the pop-over before it runs its
              // action.
              close();
              onOrder();
            },
            QStringLiteral("Commander"),
            {.background = QColor(0xFF, 0x98, 0x00), .textColor = light}),
        "order");
  }
  column->addStretch();
  XButton* cancel = XButton::deleteButton(close, QStringLiteral("Annuler"));
  cancel->setObjectName(QStringLiteral("cancel"));
  column->addWidget(cancel);
  // Telephone, Whatsapp and Annuler are fixed, so the count runs from 3 to 5. One optional entry
  // still fits the 200 high pop-over; e-mail and order together make 5 and need 240. A new entry
  // has to be counted here too.
  const int entries = 3 + (withEmail ? 1 : 0) + (options.onOrder ? 1 : 0);
  *popover = Popover::open(anchor, content, {.size = QSize(200, entries <= 4 ? 200 : 240)});
  return *popover;
}

Popover* openCardMenu(QWidget* anchor, const QString& name, const QStringList& labels, int width,
                      const QColor& background, std::function<void(int)> chosen,
                      std::function<void()> onClose) {
  constexpr int kEntryHeight = 34;
  auto holder = std::make_shared<QPointer<Popover>>();
  auto* content = new QWidget();
  content->setObjectName(name);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(2);
  for (int i = 0; i < labels.size(); ++i) {
    auto* entry = new QPushButton(labels[i], content);
    entry->setObjectName(QStringLiteral("entry%1").arg(i));
    entry->setFlat(true);
    entry->setCursor(Qt::PointingHandCursor);
    // Each entry takes 32 plus the column's spacing of 2, which makes up kEntryHeight. Three
    // labels need 3 x 32 + 2 x 2 + 8 = 108 with the margins, and the pop-over is opened 3 x 34 + 8
    // = 110 high.
    entry->setFixedHeight(kEntryHeight - 2);
    // The entries in an ink that reads on the menu's colour.
    entry->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-align: left;"
                                        " padding: 0 10px; border: none; font-size: 12px; }"
                                        "QPushButton:hover { background: rgba(0,0,0,30); }")
                             .arg(readableInk(background).name()));
    // The position is captured by value, so each entry reports its own. `chosen` is called without
    // a test and must not be empty.
    QObject::connect(entry, &QPushButton::clicked, content, [holder, chosen, i] {
      if (*holder) (*holder)->dismiss();
      chosen(i);
    });
    column->addWidget(entry);
  }
  *holder = Popover::open(anchor, content,
                          {.size = QSize(width, kEntryHeight * static_cast<int>(labels.size()) + 8),
                           .background = background,
                           .onClose = std::move(onClose)});
  return *holder;
}

// The widget gets no object name, so cardAnchor() does not find it and move it away from its
// pop-over.
QWidget* newCardAnchor(QAbstractItemView* view, const QRect& rect) {
  auto* anchor = new QWidget(view->viewport());
  anchor->setAttribute(Qt::WA_TransparentForMouseEvents);
  anchor->setGeometry(rect);
  anchor->show();
  return anchor;
}

namespace card_paint {

QFont font(int pixels, QFont::Weight weight) {
  QFont f;
  f.setPixelSize(pixels);
  f.setWeight(weight);
  return f;
}

QColor badgeColor(const QString& label) {
  QColor c = colorFor(label.toStdString()).toQColor();
  c.setAlphaF(0.9);
  return c;
}

namespace {

QFont fontOf(int pixelSize, int weight) {
  QFont f;
  f.setPixelSize(pixelSize);
  return AppFonts::weighted(f, weight);
}

}  // namespace

void pill(QPainter& p, const QRect& rect, const QColor& fill, const QString& text,
          const QColor& textColor, int pixelSize, int radius, std::optional<QColor> border) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // Half a pixel inward, so that the 1-wide border lies within `rect` instead of straddling its
  // edge.
  path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  p.fillPath(path, fill);
  if (border) {
    p.setPen(QPen(*border, 1));
    p.drawPath(path);
  }
  p.setPen(textColor);
  p.setFont(fontOf(pixelSize, 500));
  // The text keeps 4 free at each side: a pill 60 wide elides its text to 52.
  const QRect inner = rect.adjusted(4, 0, -4, 0);
  p.drawText(inner, Qt::AlignCenter,
             p.fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
  p.restore();
}

void line(QPainter& p, const QRect& rect, const QString& text, const QColor& color,
          int pixelSize, int weight, Qt::Alignment align) {
  p.save();
  p.setPen(color);
  p.setFont(fontOf(pixelSize, weight));
  p.drawText(rect, static_cast<int>(align),
             p.fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
  p.restore();
}

// Measures with the same font as pill() and line() draw with, provided size and weight match;
// pill() uses weight 500. The 8 that pill() keeps free at the sides is not included, so a caller
// sizing a pill must add it.
int textWidth(const QString& text, int pixelSize, int weight) {
  return QFontMetrics(fontOf(pixelSize, weight)).horizontalAdvance(text);
}

void portrait(QPainter& p, const QRect& rect, const QColor& color, const QString& name) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawEllipse(rect);
  const QString initial = name.trimmed().left(1).toUpper();
  if (!initial.isEmpty()) {
    p.setPen(QColor(0xFD, 0xFD, 0xFE));
    // The letter is half the circle's height, 20 pixels in a circle 40 high. A blank name leaves
    // the plain circle.
    p.setFont(fontOf(rect.height() / 2, 700));
    p.drawText(rect, Qt::AlignCenter, initial);
  }
  p.restore();
}

}  // namespace card_paint

}  // namespace zelvora
