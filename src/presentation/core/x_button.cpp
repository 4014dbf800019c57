/*
 * Draws a push button by hand and runs its action, with a label that shrinks from one line to
 * wrapped lines to an ellipsis as room runs out. The static makers turn their options into one
 * Look for the shared constructor. sizeHint, labelRoom and paintEvent count the same paddings and
 * icon gaps, so a change to one must be carried to the others. labelFit is the single judge of how
 * the label fits: painting, allowWrapping and labelWhole all ask it. Clicks end in tap, which can
 * hold back repeats while a save runs.
 */
#include "presentation/core/x_button.h"

#include "presentation/core/save_hold.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace zelvora {
namespace {

constexpr int kPadding = 8;
constexpr int kWrapPadding = 2;  // above and below a wrapped label
constexpr qreal kBorderWidth = 1.2;

}  // namespace

// An alpha of 179 out of 255, about 70 percent, lets some of the background through.
QColor XButton::deleteRed() { return QColor(0xF4, 0x43, 0x36, 179); }

XButton::XButton(Action onTap, const QString& label, const Look& look)
    : onTap_(std::move(onTap)),
      background_(look.background),
      borderColor_(look.borderColor),
      textColor_(look.textColor),
      disableColor_(look.disableColor),
      corners_(look.corners),
      fontSize_(look.fontSize),
      startIcon_(look.startIcon),
      endIcon_(look.endIcon) {
  // Upper-cased once, here.
  setText(label.toUpper());
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setEnabled(look.enabled);
  setFont(labelFont());
  if (endIcon_) {
    // The button becomes the icon's parent and so deletes it. Mouse events pass through the icon
    // to the button, and show() is needed because setParent hides a widget.
    endIcon_->setParent(this);
    endIcon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    endIcon_->show();
  }
  if (look.width) setFixedWidth(static_cast<int>(std::lround(*look.width)));
  if (look.height) setFixedHeight(static_cast<int>(std::lround(*look.height)));
  // Mouse, keyboard and click() all emit `clicked`, so they share the guards in tap.
  connect(this, &QAbstractButton::clicked, this, &XButton::tap);
}

void XButton::tap() {
  if (!isEnabled() || !onTap_) return;
  if (!runsSaves_) {
    onTap_();
    return;
  }
  // Taps during a running save are dropped, not queued. The flag goes up before the action starts
  // and comes down in the completion callback, which may run after the button is gone, hence the
  // guarded pointer.
  if (saving_) return;
  saving_ = true;
  QPointer<XButton> self(this);
  SaveHold::run(onTap_, [self] {
    if (self) self->saving_ = false;
  });
}

void XButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt treats the second press of a double click as another press, so an ordinary button acts
  // twice.
  if (!runsSaves_) {
    QAbstractButton::mouseDoubleClickEvent(event);
    return;
  }
  // One save for a double click: its second press is taken here, its release
  // finds the button up.
  event->accept();
}

XButton* XButton::primary(Action onTap, const QString& label, PrimaryOptions o) {
  const QColor main = AppColors::primaryMain.toQColor();
  // Made without a parent, as in the other makers: the caller or a layout has to take it.
  return new XButton(std::move(onTap), label,
                     {.background = main, .borderColor = main, .textColor = kDarkText,
                      .disableColor = kDefaultDisabled, .corners = o.borderRadius,
                      .fontSize = o.fontSize, .startIcon = o.startIcon, .endIcon = o.endIcon,
                      .width = o.width, .height = o.height});
}

XButton* XButton::secondary(Action onTap, const QString& label, SecondaryOptions o) {
  const QColor fill = AppColors::secondary.toQColor();
  return new XButton(std::move(onTap), label,
                     {.background = fill, .borderColor = fill, .textColor = kDarkText,
                      .disableColor = kDefaultDisabled, .corners = Corners::all(8),
                      .fontSize = 12, .width = o.width});
}

XButton* XButton::deleteButton(Action onTap, const QString& label, DeleteOptions o) {
  return new XButton(std::move(onTap), label,
                     {.background = deleteRed(), .borderColor = Qt::transparent,
                      .textColor = AppColors::bgColorCard.toQColor(),
                      .disableColor = o.disableColor.value_or(kDefaultDisabled),
                      .corners = Corners::all(8), .fontSize = o.fontSize, .width = o.width,
                      .height = o.height, .enabled = o.enabled});
}

XButton* XButton::primaryFull(Action onTap, const QString& label, PrimaryFullOptions o) {
  auto* button = new XButton(std::move(onTap), label,
                             {.background = o.background, .borderColor = o.borderColor,
                              .textColor = o.textColor,
                              .disableColor = o.disableColor.value_or(kDefaultDisabled),
                              .corners = o.borderRadius, .fontSize = o.fontSize,
                              .endIcon = o.endIcon, .width = o.width, .height = o.height,
                              .enabled = o.enabled});
  // Without a fixed width the button takes the free width of its layout, while its height stays at
  // the hint.
  if (!o.width) button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

QFont XButton::labelFont() const {
  QFont f = font();
  // Qt refuses a pixel size of zero or less, so tiny font sizes end at 1.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize_))));
  f.setWeight(QFont::Bold);
  return f;
}

int XButton::startIconSize() const {
  // Zero means no start icon, and the callers then leave out its gap too. A font size of 12 gives
  // an icon of 18.
  return startIcon_.isNull() ? 0 : static_cast<int>(std::lround(fontSize_ + 6));
}

QSize XButton::sizeHint() const {
  const QFontMetrics metrics(labelFont());
  const int iconSize = startIconSize();
  const QSize end = endIcon_ ? endIcon_->sizeHint() : QSize(0, 0);
  // For a label 60 wide with an 18 pixel start icon and no end icon: 16 + 60 + 18, plus a gap of 4
  // and the final 2, makes 100.
  int width = 2 * kPadding + metrics.horizontalAdvance(text()) + iconSize + end.width();
  if (iconSize > 0) width += 4;
  if (end.width() > 0) width += 4;
  const int content = std::max({metrics.height(), iconSize, end.height()});
  return QSize(width + 2, content + 2 * kPadding + 3);
}

void XButton::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  if (endIcon_) {
    // The end icon is a child widget outside any layout, so it is placed by hand at each resize,
    // centred in height.
    const QRect box = Surface::boxRect(rect(), 3).toAlignedRect();
    const QSize s = endIcon_->sizeHint();
    // QRect::right() is the last pixel inside, hence the + 1. With a box from 0 to 99 and an icon
    // 16 wide, x is 99 - 8 - 16 + 1 = 76, which leaves 8 pixels free on the right.
    endIcon_->setGeometry(box.right() - kPadding - s.width() + 1,
                          box.top() + (box.height() - s.height()) / 2, s.width(), s.height());
  }
}

void XButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  Surface::Style style;
  style.fill = currentFill();
  style.border = borderColor_;
  style.borderWidth = kBorderWidth;
  style.corners = corners_;
  style.elevation = 3;
  Surface::paint(p, rect(), style);
  // The 3 repeats the elevation given to the style above; both must agree for the pressed shade to
  // cover the painted box.
  const QRectF box = Surface::boxRect(rect(), 3);
  if (isDown()) {
    p.fillPath(Surface::roundedPath(box, corners_), QColor(0, 0, 0, 24));
  }

  const int iconSize = startIconSize();
  if (iconSize > 0) {
    const QRectF padded = box.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // Dividing by 2.0 keeps the half pixel of an odd icon size until the rectangle is rounded.
    const QRectF iconRect(padded.left(), padded.center().y() - iconSize / 2.0, iconSize, iconSize);
    startIcon_.paint(&p, iconRect.toAlignedRect());
  }
  p.setFont(labelFont());
  p.setPen(textColor_);
  switch (labelFit()) {
    case LabelFit::line:
      p.drawText(labelRoom(kPadding), Qt::AlignCenter | Qt::TextSingleLine, text());
      break;
    case LabelFit::wrapped:
      p.drawText(labelRoom(kWrapPadding), Qt::AlignCenter | Qt::TextWordWrap, text());
      break;
    case LabelFit::elided: {
      const QRectF room = labelRoom(kPadding);
      p.drawText(room, Qt::AlignCenter | Qt::TextSingleLine,
                 QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, static_cast<int>(room.width())));
      break;
    }
  }
}

// The room left for the label once icons and their gaps are taken off. In a box 200 wide with an
// 18 pixel start icon and a 16 pixel end icon, 30 go on the left and 28 on the right, leaving 142.
QRectF XButton::labelRoom(qreal vertical) const {
  QRectF room = Surface::boxRect(rect(), 3).adjusted(kPadding, vertical, -kPadding, -vertical);
  if (const int iconSize = startIconSize(); iconSize > 0) room.setLeft(room.left() + iconSize + 4);
  if (endIcon_) room.setRight(room.right() - endIcon_->sizeHint().width() - 4);
  return room;
}

// Tries the fits from best to worst, at the button's present size. Both height tests allow one
// pixel over.
XButton::LabelFit XButton::labelFit() const {
  const QFontMetrics metrics(labelFont());
  const QRectF line = labelRoom(kPadding);
  if (metrics.horizontalAdvance(text()) <= line.width() && metrics.height() <= line.height() + 1) {
    return LabelFit::line;
  }
  // Narrower than its line: the label wraps at its spaces, each word whole.
  const QRectF room = labelRoom(kWrapPadding);
  // The height of 100000 leaves the wrapping free to add lines. Words are not broken, so one too
  // wide for the room makes the result wider than it, which the width test below catches.
  const QRect wrapped = metrics.boundingRect(QRect(0, 0, static_cast<int>(room.width()), 100000),
                                             Qt::AlignCenter | Qt::TextWordWrap, text());
  if (wrapped.width() <= room.width() && wrapped.height() <= room.height() + 1) return LabelFit::wrapped;
  return LabelFit::elided;
}

// Sets the minimum width to the narrowest one that still shows the whole label. Call it after the
// text, font and icons are settled, since the result is not recomputed when they change.
void XButton::allowWrapping() {
  const QSize full = sizeHint();
  const int saved = width();
  // What the width holds besides text: paddings, icons and gaps.
  const int chrome = full.width() - QFontMetrics(labelFont()).horizontalAdvance(text());
  // The narrowest width whose wrapped label still fits: a search between one word and one line.
  int low = chrome;
  for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    // No width below the longest word can work. A one-word label therefore starts with low equal
    // to high and skips the search.
    low = std::max(low, chrome + QFontMetrics(labelFont()).horizontalAdvance(word));
  }
  int high = full.width();
  // A fixed height is kept as the limit for wrapping; otherwise three times the one-line height
  // gives the lines room.
  const int h = minimumHeight() == maximumHeight() ? height() : full.height() * 3;
  while (low < high) {
    const int mid = (low + high) / 2;
    // labelFit measures the real widget, so each candidate width has to be applied. With a chrome
    // of 40 and words of 45 and 50 in a text of 100, the search runs between 90 and 140 and tries
    // 115 first.
    resize(mid, h);
    if (labelFit() != LabelFit::elided) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  resize(saved, height());
  setMinimumWidth(high);
  if (minimumHeight() != maximumHeight()) {
    // Lets a layout make the button taller than its one-line hint, which wrapped lines need.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
}

// Holds for the current size only; a later resize can change the answer.
bool XButton::labelWhole() const { return text().isEmpty() || labelFit() != LabelFit::elided; }

}  // namespace zelvora
