/*
 * Runs a drop-down field whose entries are controls made on demand by builder functions.
 * setEntries keeps the builders, showChosen builds the current one into the field's slot, and
 * showPopup builds another set into a list beside the field. A row picked there goes to choose(),
 * which closes the list, moves current_, rebuilds the shown control and then calls entryChosen of
 * the derived class. current_ is either -1 or a valid index into builders_, and the code that
 * indexes with it relies on that.
 */
#include "presentation/core/x_drop_down_base.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "presentation/core/app_colors.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/surface.h"
#include "presentation/core/unsaved_input.h"
#include "presentation/core/palette.h"

namespace zelvora {
namespace {


}  // namespace

// The label has no parent yet; the field or the list that asked for it gives it one. It sets no
// font of its own, so it takes the entry font from there.
QWidget* dropDownTextEntry(const QString& label) {
  auto* text = new QLabel(label);
  QPalette palette = text->palette();
  palette.setColor(QPalette::WindowText, zelvora::palette::kDark);
  text->setPalette(palette);
  return text;
}

XDropDownBase::XDropDownBase(Look look, QMargins contentMargin, qreal fontSize, QWidget* parent)
    : QWidget(parent), look_(look) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  entryFont_ = font();
  // Rounds to whole pixels and keeps at least 1, since Qt refuses a pixel size of 0: 12.6 gives
  // 13, 0.3 gives 1.
  entryFont_.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize))));
  entryFont_.setWeight(QFont::Normal);

  auto* row = new QHBoxLayout(this);
  // A card keeps 3 px free below, equal to its elevation, and 1 px at each side. With a zero
  // contentMargin the margins are 1, 4, 1, 7 for a card and 0, 4, 0, 4 for a flat field.
  const int lift = look_ == Look::card ? 3 : 0;
  row->setContentsMargins(contentMargin.left() + (lift ? 1 : 0), contentMargin.top() + 4,
                          contentMargin.right() + (lift ? 1 : 0),
                          contentMargin.bottom() + 4 + lift);
  row->setSpacing(4);
  slot_ = new QWidget(this);
  // Covers the entry control placed inside as well, so a press on it opens the list instead of
  // acting on the control.
  slot_->setAttribute(Qt::WA_TransparentForMouseEvents);
  slot_->setFont(entryFont_);
  auto* slotLayout = new QHBoxLayout(slot_);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  row->addWidget(slot_, 1);
  auto* arrow = new QLabel(this);
  arrow->setObjectName(QStringLiteral("arrow"));
  arrow->setPixmap(AppIcons::glyph(Glyph::arrowDropDown, zelvora::palette::kDark, 24));
  arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(arrow);
}

void XDropDownBase::setEntries(std::vector<Builder> builders, int current) {
  // The rows of an open list stand for the old builders, so it must close before they are
  // replaced.
  hidePopup();
  builders_ = std::move(builders);
  // count() already reads the new builders here. With 3 entries, 2 is kept while 3 or -5 becomes
  // -1, and the slot stays empty.
  current_ = current >= 0 && current < count() ? current : -1;
  showChosen();
}

void XDropDownBase::showChosen() {
  if (chosen_) {
    // Hidden at once because deleteLater leaves the old control in the slot until the event loop
    // runs.
    chosen_->hide();
    chosen_->deleteLater();
    chosen_ = nullptr;
  }
  // Deleting a layout item does not delete its widget, which is why the old control is disposed of
  // separately above.
  auto* layout = static_cast<QHBoxLayout*>(slot_->layout());
  while (QLayoutItem* item = layout->takeAt(0)) delete item;
  if (current_ < 0 || !builders_[static_cast<std::size_t>(current_)]) return;
  chosen_ = builders_[static_cast<std::size_t>(current_)]();
  if (!chosen_) return;
  chosen_->setParent(slot_);
  // The flat look shows the chosen entry at 13 px, whatever size the list uses, and the stretch in
  // front pushes it to the right.
  if (look_ == Look::flat) {
    QFont f = entryFont_;
    f.setPixelSize(13);
    slot_->setFont(f);
    layout->addStretch();
    layout->addWidget(chosen_, 0, Qt::AlignRight | Qt::AlignVCenter);
  } else {
    layout->addWidget(chosen_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addStretch();
  }
  chosen_->show();
}

void XDropDownBase::showPopup() {
  if (popup_ || builders_.empty()) return;
  auto* popup = new QFrame(this, Qt::Popup);
  popup->setObjectName(QStringLiteral("dropDownPopup"));
  // A click outside closes the popup without hidePopup(). Its deletion then resets the QPointer
  // popup_, so the list can open again; list_ goes with it and may be used only while popup_ is
  // set.
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setFrameShape(QFrame::StyledPanel);
  if (look_ == Look::card) {
    QPalette palette = popup->palette();
    palette.setColor(QPalette::Window, AppColors::primaryMain.toQColor());
    palette.setColor(QPalette::Base, AppColors::primaryMain.toQColor());
    popup->setPalette(palette);
  }
  auto* layout = new QVBoxLayout(popup);
  layout->setContentsMargins(0, 0, 0, 0);
  list_ = new QListWidget(popup);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setFont(entryFont_);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  int height = 0;
  int widest = 0;
  for (int i = 0; i < count(); ++i) {
    auto* item = new QListWidgetItem(list_);
    // An entry without a builder still gets an empty row, so row numbers stay equal to entry
    // indices, as choose() needs.
    QWidget* entry = builders_[static_cast<std::size_t>(i)]
                         ? builders_[static_cast<std::size_t>(i)]()
                         : new QWidget();
    auto* holder = new QWidget();
    // Clicks pass through to the list, which then reports them as clicks on the row.
    holder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(12, 6, 12, 6);
    holderLayout->addWidget(entry);
    holderLayout->addStretch();
    // Measured in the list's font, which the entry takes once in the list.
    holder->setFont(entryFont_);
    item->setSizeHint(holder->sizeHint());
    list_->setItemWidget(item, holder);
    height += holder->sizeHint().height();
    widest = std::max(widest, holder->sizeHint().width());
  }
  if (current_ >= 0) list_->setCurrentRow(current_);
  connect(list_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { choose(list_->row(item)); });
  connect(list_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { choose(list_->row(item)); });
  layout->addWidget(list_);
  // As wide as the widest entry (and the scroll bar when the entries are
  // taller than the list), within the window.
  const int frame = std::max(4, 2 * popup->frameWidth());
  const QRect room(window()->mapToGlobal(QPoint(0, 0)), window()->size());
  const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // With a frame of 4, rows totalling 300 px fit and need no bar, while 330 px exceed 320 and add
  // its width.
  const int bar = height + frame > 320 ? barWidth : 0;
  // Wider than the window: the entries' texts wrap to its width (heights set once shown).
  const bool wrap = widest + frame + bar > room.width();
  if (wrap) {
    for (int i = 0; i < list_->count(); ++i) {
      for (QLabel* label : list_->itemWidget(list_->item(i))->findChildren<QLabel*>()) {
        label->setWordWrap(true);
      }
    }
  }
  const int shown = std::min(height + frame, 320);
  // For a 200 px field and a widest entry of 250 with a frame of 4 and no bar, this gives 254, or
  // 240 in a 240 px window.
  const int w = std::min(std::max({width(), 160, widest + frame + bar}), room.width());
  QPoint at = mapToGlobal(QPoint(0, this->height()));
  // right() is the last pixel inside, hence the + 1. As w never exceeds the window's width, the
  // lower bound cannot pass the upper one, which std::clamp requires.
  at.setX(std::clamp(at.x(), room.left(), room.right() + 1 - w));
  // Moves the list above the field when it would pass the window's bottom: field top 500, height
  // 40, list 200, window 0 to 600 gives 740, so it opens at 300.
  if (at.y() + shown > room.bottom() + 1) at.setY(std::max(room.top(), mapToGlobal(QPoint(0, 0)).y() - shown));
  popup->setGeometry(at.x(), at.y(), w, shown);
  popup_ = popup;
  popup->show();
  if (wrap) {
    // The width left for the rows is settled only once the popup is shown, so wrapped heights are
    // measured now.
    const int inner = list_->viewport()->width();
    height = 0;
    for (int i = 0; i < list_->count(); ++i) {
      QWidget* holder = list_->itemWidget(list_->item(i));
      const int h = holder->hasHeightForWidth() ? holder->heightForWidth(inner)
                                                : holder->sizeHint().height();
      list_->item(i)->setSizeHint(QSize(inner, h));
      height += h;
    }
    popup->resize(popup->width(), std::min(height + frame, 320));
  }
  // Arrow keys and Enter then work on the rows, not on the field.
  list_->setFocus();
}

void XDropDownBase::hidePopup() {
  if (!popup_) return;
  QFrame* popup = popup_;
  // Cleared before close(), so the list already counts as closed while its deletion is pending.
  popup_ = nullptr;
  popup->close();
}

void XDropDownBase::choose(int index) {
  hidePopup();
  if (index < 0 || index >= count()) return;
  // Another entry than the one shown: the user's choice.
  if (index != current_) unsaved_input::setHeld(this, true);
  current_ = index;
  showChosen();
  // Called last, so the derived class sees the new index and control. It also runs when the same
  // entry is chosen again, though that does not mark the input as held.
  entryChosen(index);
}

void XDropDownBase::paintEvent(QPaintEvent*) {
  if (look_ == Look::flat) return;
  Surface::paintWidget(
      *this, {.fill = AppColors::primaryMain.toQColor(), .corners = Corners::all(10), .elevation = 3});
}

void XDropDownBase::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    showPopup();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void XDropDownBase::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
      showPopup();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace zelvora
